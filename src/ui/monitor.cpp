#include "monitor.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace tvk58 {

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
}

Monitor::Monitor(QPlainTextEdit* view) : m_view(view) {
    // Hours of frames: an undo history of every append would grow without bound.
    m_view->document()->setUndoRedoEnabled(false);
}

void Monitor::insertAtEnd(const QString& text) {
    // The document keeps lines as blocks: CR LF becomes a block break, and Text() restores it.
    QString lines = text;
    lines.replace(kLineBreak, QStringLiteral("\n"));
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(lines);
}

void Monitor::Append(const QString& text) {
    insertAtEnd(text + kLineBreak);
    // Follow the newest line by the scroll bar alone; moving the text cursor would make the view
    // lay out and repaint around it on every frame.
    QScrollBar* bar = m_view->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void Monitor::SetText(const QString& text) {
    m_view->clear();
    insertAtEnd(text);
}

QString Monitor::Text() const {
    QString text = m_view->toPlainText();
    text.replace(QStringLiteral("\n"), kLineBreak);
    return text;
}

} // namespace tvk58
