// Every message box of the window goes through here, so that a test can see what the user would
// have been told instead of a modal box waiting for a click.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace tvk58 {

struct MessageRecord {
    QString text;
    QString title;
    QMessageBox::Icon icon;
};

// The application's title, used where a box names none of its own.
QString ApplicationTitle();

// Shows a modal box with only an OK button; empty title: the application's title.
void ShowMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                 const QString& title = {});

// While set, boxes go to the hook instead of the screen.
using MessageHook = std::function<void(const MessageRecord&)>;
void SetMessageHook(MessageHook hook);

} // namespace tvk58
