/*
 * Looks texts up through Qt's translation, with the built-in English translator installed or
 * removed as the language changes; Chinese needs none, being the source text itself.
 */
#include "messages.h"

#include "english.h"

#include <QCoreApplication>

namespace tvk58::cli {

namespace {
constexpr const char* kContext = "tvk58-cli";

bool g_english = false;
} // namespace

void SetEnglish(bool english) {
    // The translator is installed once at most, so one removal is enough to bring Chinese back.
    if (english == g_english) {
        return;
    }
    g_english = english;
    if (english) {
        QCoreApplication::installTranslator(&BuiltInEnglish());
    } else {
        QCoreApplication::removeTranslator(&BuiltInEnglish());
    }
}

bool English() { return g_english; }

QString Tr(const Message& message) { return QCoreApplication::translate(kContext, message.source); }

QString TrBoth(const Message& message) {
    return QString::fromUtf8(message.source) + " / " + InEnglish(kContext, message.source);
}

} // namespace tvk58::cli
