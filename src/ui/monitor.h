// The monitor box: frames appended at the end as they come, for hours, at a cost that does not
// grow with the text already there. Its text is kept exactly as "text + line + CR LF" would build
// it; the widget holds lines, and Text() gives the CR LF form back.
#pragma once

#include <QString>

class QPlainTextEdit;

namespace tvk58 {

class Monitor {
public:
    explicit Monitor(QPlainTextEdit* view);

    // Appends text and a line break, and brings the newest line into view.
    void Append(const QString& text);
    // Replaces the whole text (the box's start text, or the single blank "CLR" leaves).
    void SetText(const QString& text);
    QString Text() const;

private:
    void insertAtEnd(const QString& text);
    QPlainTextEdit* m_view;
};

} // namespace tvk58
