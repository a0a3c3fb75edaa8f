#include "monitor.h"

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace tvk58 {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
constexpr QChar kLineInBlock = QChar::LineSeparator;

// Each block of the document costs the view several hundred bytes once it has been shown, whatever
// it holds; lines kept a few to a block, broken inside it by the line separator, make a monitor
// of 100,000 lines fit in a fraction of the memory. A few, because the view lays out the newest
// block again at every append.
constexpr int kLinesPerBlock = 8;

int linesIn(const QTextBlock& block) { return int(block.text().count(kLineInBlock)) + 1; }

} // namespace

namespace {
// A document the view can show, owned by the view's viewport so that it outlives the view's own
// use of it and is never deleted by a switch of documents.
QTextDocument* viewDocument(QPlainTextEdit* view) {
    auto* doc = new QTextDocument(view->viewport());
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    doc->setDefaultFont(view->font());
    // Hours of frames: an undo history of every append would grow without bound.
    doc->setUndoRedoEnabled(false);
    return doc;
}
} // namespace

Monitor::Monitor(QPlainTextEdit* view, int maxLines)
    : m_view(view), m_doc(viewDocument(view)), m_shown(viewDocument(view)), m_maxLines(std::max(1, maxLines)) {
    m_doc->setPlainText(m_view->toPlainText());
    m_view->setDocument(m_doc);
}

Monitor::~Monitor() = default;

bool Monitor::shows(Kind kind) const {
    switch (m_filter) {
    case Filter::All:
        return true;
    case Filter::Requests:
        return kind == Kind::Request;
    case Filter::Answers:
        return kind == Kind::Answer;
    case Filter::Problems:
        return kind == Kind::Problem;
    }
    return true;
}

void Monitor::showView() {
    if (m_filter == Filter::All && !m_paused) {
        m_view->setDocument(m_doc);
    } else {
        QStringList lines = m_doc->toPlainText().split(QChar('\n'));
        if (m_removed > 0 && !lines.isEmpty()) {
            lines.removeFirst(); // the note of removed lines
        }
        QStringList kept;
        for (qsizetype i = 0; i < lines.size() && std::size_t(i) < m_kinds.size(); ++i) {
            if (shows(m_kinds[std::size_t(i)])) {
                kept << lines[i];
            }
        }
        m_shown->setPlainText(kept.join(QChar('\n')));
        m_view->setDocument(m_shown);
    }
    QScrollBar* bar = m_view->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void Monitor::SetFilter(Filter filter) {
    m_filter = filter;
    showView();
}

void Monitor::SetPaused(bool paused) {
    if (paused == m_paused) {
        return;
    }
    m_paused = paused;
    if (paused && m_filter == Filter::All) {
        // The view stays on what it shows now, the text going on without it.
        m_shown->setPlainText(m_doc->toPlainText());
        m_view->setDocument(m_shown);
        QScrollBar* bar = m_view->verticalScrollBar();
        bar->setValue(bar->maximum());
    } else if (!paused) {
        showView();
    }
}

QString Monitor::ShownText() const {
    QString text = m_view->document()->toPlainText();
    text.replace(QStringLiteral("\n"), kLineBreak);
    return text;
}

void Monitor::insert(const QString& text) {
    QTextDocument* doc = m_doc;
    const int breaks = int(text.count(kLineBreak));
    m_separators += breaks;
    QString lines = text;
    lines.replace(kLineBreak, QString(kLineInBlock));
    int at = doc->characterCount() - 1; // the end
    const QTextBlock last = doc->lastBlock();
    const QTextBlock previous = last.previous();
    const bool previousIsNote = previous == doc->firstBlock() && m_removed > 0;
    if (text.endsWith(kLineBreak) && last.length() == 1 && previous.isValid() && !previousIsNote &&
        linesIn(previous) + breaks <= kLinesPerBlock) {
        // Into the newest block, before the break that ends the text.
        lines.chop(1);
        lines.prepend(kLineInBlock);
        at = previous.position() + previous.length() - 1;
    } else if (text.endsWith(kLineBreak)) {
        lines.back() = QChar('\n');
    }
    // A cursor that inserts outside an edit block lays out the block it ends in, and that layout
    // stays with the block. Inside an edit block held by a cursor at the start, the inserting
    // cursor is gone before anything is laid out, and the view lays out only what it shows.
    QTextCursor hold(doc);
    hold.beginEditBlock();
    {
        QTextCursor cursor(doc);
        cursor.setPosition(at);
        cursor.insertText(lines);
    }
    hold.endEditBlock();
}

int Monitor::keptLines() const {
    // A text ending in a line break leaves an empty block after it, which is no line.
    return m_separators + (m_doc->lastBlock().length() > 1 ? 1 : 0);
}

QString Monitor::note() const {
    return QCoreApplication::translate("tvk58::Monitor", "…已移出 %1 行…").arg(m_removed);
}

void Monitor::trim() {
    const int excess = keptLines() - m_maxLines;
    if (excess <= 0) {
        return;
    }
    QTextDocument* doc = m_doc;
    const bool hadNote = m_removed > 0;
    QTextBlock block = hadNote ? doc->firstBlock().next() : doc->firstBlock();
    const int from = block.position();
    int to = from;
    // Whole blocks while they hold no more than what must go, then lines of the next one. The
    // newest line never goes (at least one is kept), so the walk ends inside the text.
    for (int left = excess; left > 0;) {
        const int lines = linesIn(block);
        if (lines <= left) {
            left -= lines;
            to = block.position() + block.length();
            block = block.next();
            continue;
        }
        const QString text = block.text();
        qsizetype separator = -1;
        for (; left > 0; --left) {
            separator = text.indexOf(kLineInBlock, separator + 1);
        }
        to = block.position() + int(separator) + 1;
    }
    m_separators -= excess;
    m_removed += std::uint64_t(excess);
    m_kinds.erase(m_kinds.begin(), m_kinds.begin() + std::min<std::ptrdiff_t>(excess, std::ptrdiff_t(m_kinds.size())));
    QTextCursor hold(doc);
    hold.beginEditBlock();
    {
        // Both edits are at the start of the text, which the document reaches without walking it.
        QTextCursor cursor(doc);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.setPosition(0);
        if (hadNote) {
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(note());
        } else {
            cursor.insertText(note() + QChar('\n'));
        }
    }
    hold.endEditBlock();
}

void Monitor::Append(const QString& text, Kind kind) {
    // Every line of a text is of its kind, but for a frame's header and bytes: both count.
    const int lines = int(text.count(kLineBreak)) + 1;
    m_kinds.insert(m_kinds.end(), std::size_t(lines), kind);
    insert(text + kLineBreak);
    trim();
    if (!m_paused && m_view->document() == m_shown && shows(kind)) {
        QTextCursor end(m_shown);
        end.movePosition(QTextCursor::End);
        QString shown = text;
        shown.replace(kLineBreak, QStringLiteral("\n"));
        end.insertText((m_shown->isEmpty() ? QString() : QStringLiteral("\n")) + shown);
        if (m_shown->blockCount() > m_maxLines + kLinesPerBlock * 128) {
            showView(); // the shown lines kept within the limit as the text is
        }
    }
    if (m_paused) {
        if (m_log.isOpen()) {
            const QByteArray bytes = (text + kLineBreak).toUtf8();
            if (m_log.write(bytes) != bytes.size()) {
                m_logError = m_log.errorString();
                m_log.close();
            }
        }
        return;
    }
    if (m_log.isOpen()) {
        const QByteArray bytes = (text + kLineBreak).toUtf8();
        if (m_log.write(bytes) != bytes.size()) {
            m_logError = m_log.errorString();
            m_log.close();
        }
    }
    // Follow the newest line by the scroll bar alone; moving the text cursor would make the view
    // lay out and repaint around it on every frame.
    QScrollBar* bar = m_view->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void Monitor::SetText(const QString& text) {
    m_doc->clear();
    m_removed = 0;
    m_separators = 0;
    m_kinds.assign(text.isEmpty() ? 0 : std::size_t(text.count(kLineBreak)) + (text.endsWith(kLineBreak) ? 0 : 1), Kind::Note);
    insert(text);
    trim();
    if (m_view->document() != m_doc) {
        showView();
    }
}

QString Monitor::Text() const {
    // Both the break between blocks and the one inside a block read as "\n".
    QString text = m_doc->toPlainText();
    text.replace(QStringLiteral("\n"), kLineBreak);
    return text;
}

void Monitor::SetMaxLines(int lines) {
    m_maxLines = std::max(1, lines);
    trim();
}

bool Monitor::StartLog(const QString& path) {
    StopLog();
    m_log.setFileName(path);
    // Unbuffered: each line is in the file once Append returns, whatever becomes of the program.
    if (!m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        m_logError = m_log.errorString();
        return false;
    }
    return true;
}

void Monitor::StopLog() {
    if (m_log.isOpen()) {
        m_log.close();
    }
}

QString Monitor::TakeLogError() {
    QString error;
    std::swap(error, m_logError);
    return error;
}

} // namespace tvk58
