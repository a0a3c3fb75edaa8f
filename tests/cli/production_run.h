// Production runs for the tests: tvk58-cli produce as a child read line by line as it goes, and its
// CSV log read back as a spreadsheet would, every row checked to be whole.
#pragma once

#include "cli_run.h"

#include <QFile>

#include <csignal>

namespace tvk58::test {

enum Column {
    kTime, kId, kStation, kBaud, kParity, kStop, kTemperature, kOffsetBefore, kOffsetAfter, kResult, kReason,
    kReasonCode, kTemperatureBefore, kReference, kSamples, kSensor, kProfile, kProfileSha256, kToolVersion,
    kBench, kOperator, kPort,
    kColumns,
};
// A log of the tool's earlier versions: time to reason.
inline constexpr int kShortColumns = kReasonCode;

// The rows of a production log after its header, each as its fields; empty (with a warning) unless
// the file is UTF-8 with a byte-order mark and every line, the header too, is exactly columns
// quoted fields ending in CR LF. The header's names in *header when asked for.
inline QList<QStringList> logRows(const QString& path, int columns = kColumns, QStringList* header = nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF") || !bytes.endsWith("\r\n")) {
        qWarning("not a complete UTF-8 CSV with BOM: %s", bytes.constData());
        return {};
    }
    // Every field quoted, a quote inside one doubled, fields apart by commas, rows by CR LF.
    QList<QStringList> rows;
    const QString text = QString::fromUtf8(bytes.mid(3));
    qsizetype i = 0;
    while (i < text.size()) {
        QStringList fields;
        for (;;) {
            if (text[i] != '"') {
                qWarning("unquoted field at %lld: %s", qlonglong(i), qPrintable(text.mid(i, 80)));
                return {};
            }
            QString field;
            for (++i; i < text.size(); ++i) {
                if (text[i] == '"' && text.mid(i, 2) == "\"\"") {
                    field += '"';
                    ++i;
                } else if (text[i] == '"') {
                    break;
                } else {
                    field += text[i];
                }
            }
            fields << field;
            ++i;
            if (text.mid(i, 1) == ",") {
                ++i;
                continue;
            }
            if (text.mid(i, 2) != "\r\n") {
                qWarning("a row that does not end after its field: %s", qPrintable(fields.join('|')));
                return {};
            }
            i += 2;
            break;
        }
        if (fields.size() != columns) {
            qWarning("not a whole row of %d fields: %s", columns, qPrintable(fields.join('|')));
            return {};
        }
        rows << fields;
    }
    if (rows.isEmpty() || rows.first().value(kId) != "id") {
        qWarning("no header");
        return {};
    }
    if (header) {
        *header = rows.first();
    }
    rows.removeFirst();
    return rows;
}

// tvk58-cli produce, read line by line as it goes. Progress and messages are read as one stream,
// so that what is waited for is found on whichever output it is printed.
class Production {
public:
    void start(const QStringList& args) {
        startCli(m_p, QStringList{"produce", "--poll", "50", "--lang", "en"} + args, QProcess::MergedChannels);
    }
    // On one device path.
    void start(const QString& device, const QStringList& args) { start(QStringList{"--device", device} + args); }
    // The count-th line that holds marker.
    bool waitFor(const QByteArray& marker, int count = 1) {
        return waitForLine(m_p, QProcess::StandardOutput, marker, 20000, count, &m_seen);
    }
    // Ctrl+C: the run ends after the current module.
    int interrupt() {
        ::kill(pid_t(m_p.processId()), SIGINT);
        return m_p.waitForFinished(20000) ? m_p.exitCode() : -1;
    }
    void killHard() {
        m_p.kill();
        m_p.waitForFinished(5000);
    }
    // Everything the run has printed so far, or in all once it has ended.
    QString said() {
        m_seen += m_p.readAll();
        return QString::fromUtf8(m_seen);
    }
    ~Production() { stopProcess(m_p); }

private:
    QProcess m_p;
    QByteArray m_seen;
};

} // namespace tvk58::test
