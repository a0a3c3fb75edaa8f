#include "messages.h"

#include <QCoreApplication>

namespace tvk58::cli {

namespace {
bool g_english = false;
}

void SetEnglish(bool english) { g_english = english; }
bool English() { return g_english; }

QString Tr(const Message& message) {
    if (g_english) {
        return QString::fromUtf8(message.en);
    }
    return QCoreApplication::translate("tvk58-cli", message.zh);
}

QString TrBoth(const Message& message) {
    return QCoreApplication::translate("tvk58-cli", message.zh) + " / " + QString::fromUtf8(message.en);
}

} // namespace tvk58::cli
