/*
 * Shows a message in a modal OK box, or hands it to the one shared hook when that is set.
 */
#include "message_box.h"

#include <QCoreApplication>

namespace tvk58 {

namespace {
MessageHook g_hook;
}

QString ApplicationTitle() { return QCoreApplication::translate("tvk58::frmMain", "TVK58调试软件"); }

void ShowMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon, const QString& title) {
    // The default title is settled before the hook is looked at, so both ways use the same record.
    const MessageRecord record{text, title.isEmpty() ? ApplicationTitle() : title, icon};
    if (g_hook) {
        g_hook(record);
        return;
    }
    QMessageBox box(record.icon, record.title, record.text, QMessageBox::Ok, parent);
    box.exec();
}

void SetMessageHook(MessageHook hook) { g_hook = std::move(hook); }

} // namespace tvk58
