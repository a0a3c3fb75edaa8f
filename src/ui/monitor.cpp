#include "monitor.h"

#include <QCoreApplication>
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

Monitor::Monitor(QPlainTextEdit* view, int maxLines) : m_view(view), m_maxLines(std::max(1, maxLines)) {
    // Hours of frames: an undo history of every append would grow without bound.
    m_view->document()->setUndoRedoEnabled(false);
}

void Monitor::insert(const QString& text) {
    QTextDocument* doc = m_view->document();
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
    return m_separators + (m_view->document()->lastBlock().length() > 1 ? 1 : 0);
}

QString Monitor::note() const {
    return QCoreApplication::translate("tvk58::Monitor", "…已移出 %1 行…").arg(m_removed);
}

void Monitor::trim() {
    const int excess = keptLines() - m_maxLines;
    if (excess <= 0) {
        return;
    }
    QTextDocument* doc = m_view->document();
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

void Monitor::Append(const QString& text) {
    insert(text + kLineBreak);
    trim();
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
    m_view->clear();
    m_removed = 0;
    m_separators = 0;
    insert(text);
    trim();
}

QString Monitor::Text() const {
    // Both the break between blocks and the one inside a block read as "\n".
    QString text = m_view->toPlainText();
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
