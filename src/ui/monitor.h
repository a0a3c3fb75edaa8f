// The monitor box: frames appended at the end as they come, for hours, at a cost that does not
// grow with the text already there. Its text is kept exactly as "text + line + CR LF" would build
// it; the widget holds lines, and Text() gives the CR LF form back. It keeps the newest lines up
// to a limit, one line at the top saying how many older ones left, and can copy every line it is
// given to a file as it comes, so that a long run loses nothing.
#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <deque>

class QPlainTextEdit;
class QTextDocument;

namespace tvk58 {

class Monitor {
public:
    static constexpr int kDefaultMaxLines = 100000;

    // What a line is, for the view's filter: a frame sent, a frame received, something that went
    // wrong (a time-out, an echo, a late answer, an exception, a hint), anything else.
    enum class Kind : std::uint8_t { Note, Request, Answer, Problem };
    // Which lines the view shows; the text and the log keep every line whatever it shows.
    enum class Filter : std::uint8_t { All, Requests, Answers, Problems };

    explicit Monitor(QPlainTextEdit* view, int maxLines = kDefaultMaxLines);
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // Appends text and a line break, and brings the newest line into view.
    void Append(const QString& text, Kind kind = Kind::Note);

    // The view shows only the lines of the filter, old and new.
    void SetFilter(Filter filter);
    Filter CurrentFilter() const { return m_filter; }
    // Paused, the view stays as it is while lines keep coming into the text and the log; resumed,
    // it shows them.
    void SetPaused(bool paused);
    bool Paused() const { return m_paused; }
    // What the view shows, line breaks as CR LF: the text itself unless filtered or paused.
    QString ShownText() const;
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
    bool shows(Kind kind) const;
    // The view on the text itself, or on the shown document rebuilt from it.
    void showView();

    QPlainTextEdit* m_view;
    QTextDocument* m_doc;   // every line kept; owned by the view's viewport
    QTextDocument* m_shown; // what a filtered or paused view shows
    std::deque<Kind> m_kinds; // of each kept line, the note of removed lines not counted
    Filter m_filter = Filter::All;
    bool m_paused = false;
    int m_maxLines;
    std::uint64_t m_removed = 0;
    int m_separators = 0; // line breaks in the kept text, the note's not counted
    QFile m_log;
    QString m_logError;
};

} // namespace tvk58
