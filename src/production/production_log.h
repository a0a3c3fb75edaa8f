// The production log: one CSV row per module, in UTF-8 with a byte-order mark and every field
// quoted, so that a spreadsheet opens it as it is. Each row goes out in one write and is synced
// before the next module starts, so a power cut loses at most the module in progress. The log is
// only ever appended to, by one run at a time, and only when it is a log.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <set>

namespace tvk58::cli {

// One module's record: what was done to it, where, when, against what and by whom. The CSV and
// the results store hold the same fields.
struct LogRow {
    QString time; // ISO 8601 with offset
    std::uint16_t id = 0;
    // The settings after the run.
    QString station;
    QString baud;
    QString parity;
    QString stop;
    QString temperature; // the reading after the run
    QString offsetBefore;
    QString offsetAfter;
    bool pass = false;
    QString reason;     // in the user's language
    QString reasonCode; // stable for scripts and queries: "calibration-out-of-range", "no-reply", ...; empty on PASS
    QString temperatureBefore; // the reading before calibration
    QString reference;         // the reference temperature, empty without calibration
    int samples = 0;           // readings averaged for the calibration, 0 without
    QString sensor;            // the sensor type entry
    QString profile;           // the profile's file name
    QString profileSha256;     // of the profile's bytes, in lower-case hex
    QString toolVersion;
    QString bench;    // --bench, the host name by default
    QString operator_; // --operator
    QString port;     // the port or device the module was on
};

// A free text as a spreadsheet shows it and no more: one that begins like a formula ("=", "+",
// "-", "@", a tab, a carriage return) gets an apostrophe before it, which a spreadsheet does not
// show; Unprotected gives the text back.
QString Protected(const QString& text);
QString Unprotected(const QString& text);
// The text holds a control character (a line break, a tab, an escape, ...).
bool HasControl(const QString& text);
// The text with each control character as a C escape ("\n", "\x1b"), a backslash doubled: for
// a terminal, on one line.
QString Escaped(const QString& text);

class ProductionLog {
public:
    ProductionLog() = default;
    ~ProductionLog();
    ProductionLog(const ProductionLog&) = delete;
    ProductionLog& operator=(const ProductionLog&) = delete;

    static const QStringList& Header();
    // The row's fields in the order of the header.
    static QStringList RowFields(const LogRow& row);

    // Opens (or creates, with its header) the log and learns which IDs have passed already. Refuses
    // a link, anything but a regular file, a file whose first line is not the header, and a log
    // another run holds; a row cut short is closed off. error says why, in the user's language.
    // A log with the eleven columns of the tool's earlier versions is kept as it is: its rows go
    // on in those columns (Traced() is false), since a column added to its header would leave
    // every earlier row a column short and anything that reads the log by position astray.
    bool Open(const QString& path, QString* error);
    // The log has a column for every field of a row.
    bool Traced() const { return m_columns == Header().size(); }
    // A full disk leaves the row cut short (closed off at the next Open) and says so in error.
    bool Append(const LogRow& row, QString* error);
    bool Passed(std::uint16_t id) const { return m_passed.contains(id); }

    // One CSV line, every field quoted, ending in CR LF.
    static QByteArray Line(const QStringList& fields);
    // The fields of one CSV line as Line writes them (quotes, doubled quotes, commas inside).
    static QStringList Fields(const QString& line);
    // The rows of a whole CSV text: a quoted field may hold line breaks, which are part of it.
    static QList<QStringList> Rows(const QString& text);

    // The log was made by this Open (it held nothing before): Discard removes it again, for a run
    // that is refused before its first module.
    bool Created() const { return m_created; }
    void Discard(const QString& path);
    // The rows after the header, as the log holds them (see Unprotected).
    const QList<QStringList>& Logged() const { return m_rows; }

private:
    bool lock(QString* error);
    bool append(const QByteArray& bytes, QString* error);

    int m_fd = -1;
    bool m_created = false;
    QList<QStringList> m_rows;
    qsizetype m_columns = Header().size();
    std::set<std::uint16_t> m_passed;
};

} // namespace tvk58::cli
