#include "messages.h"

#include "english.h"

#include <QCoreApplication>
#include <QTranslator>

namespace tvk58::cli {

namespace {
constexpr const char* kContext = "tvk58-cli";

// Kept for the whole run, past the application object: a message may be said as the program ends.
QTranslator& english() {
    static QTranslator* translator = [] {
        auto* t = new QTranslator;
        if (!LoadEnglish(*t)) {
            qWarning("tvk58-cli: the English texts built into the program do not load");
        }
        return t;
    }();
    return *translator;
}

bool g_english = false;
} // namespace

void SetEnglish(bool english) {
    if (english == g_english) {
        return;
    }
    g_english = english;
    if (english) {
        QCoreApplication::installTranslator(&cli::english());
    } else {
        QCoreApplication::removeTranslator(&cli::english());
    }
}

bool English() { return g_english; }

QString Tr(const Message& message) { return QCoreApplication::translate(kContext, message.source); }

QString TrBoth(const Message& message) {
    QString en = english().translate(kContext, message.source);
    if (en.isEmpty()) {
        en = QString::fromUtf8(message.source);
    }
    return QString::fromUtf8(message.source) + " / " + en;
}

} // namespace tvk58::cli
