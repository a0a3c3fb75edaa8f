// The monitor box: frames appended at the end as they come, for hours, at a cost that does not
// grow with the text already there. Its text is kept exactly as "text + line + CR LF" would build
// it; the widget holds lines, and Text() gives the CR LF form back. It keeps the newest lines up
// to a limit, one line at the top saying how many older ones left, and can copy every line it is
// given to a file as it comes, so that a long run loses nothing.
#pragma once

#include <QFile>
#include <QString>

#include <cstdint>

class QPlainTextEdit;

namespace tvk58 {

class Monitor {
public:
    static constexpr int kDefaultMaxLines = 100000;

    explicit Monitor(QPlainTextEdit* view, int maxLines = kDefaultMaxLines);

    // Appends text and a line break, and brings the newest line into view.
    void Append(const QString& text);
    // Replaces the whole text (the box's start text, or the single blank "CLR" leaves).
    void SetText(const QString& text);
    QString Text() const;

    // How many lines are kept (at least one); older ones leave as new ones come.
    void SetMaxLines(int lines);
    int MaxLines() const { return m_maxLines; }
    // Lines that have left since the text was last set.
    std::uint64_t RemovedLines() const { return m_removed; }

    // From now on every appended text is also appended to the file, in UTF-8 with CR LF.
    bool StartLog(const QString& path);
    void StopLog();
    bool Logging() const { return m_log.isOpen(); }
    // The log stopped because a write failed (the disk full, the medium gone): the error, once.
    QString TakeLogError();

private:
    void insert(const QString& text);
    // Lines in the box, the note of removed lines not counted.
    int keptLines() const;
    void trim();
    QString note() const;

    QPlainTextEdit* m_view;
    int m_maxLines;
    std::uint64_t m_removed = 0;
    int m_separators = 0; // line breaks in the kept text, the note's not counted
    QFile m_log;
    QString m_logError;
};

} // namespace tvk58
