/*
 * Writes the CSV log and keeps in memory the IDs that have a PASS row in it. Open must succeed
 * first: it fills that set from the rows already in the file and leaves the position at the end.
 * Append then writes rows there and adds to the same set. Fields undoes the quoting that Line
 * applies.
 */
#include "production_log.h"

#include <unistd.h>

namespace tvk58::cli {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
// Both count from zero in the order of Header, so moving a column there means changing these
// numbers too.
constexpr int kIdColumn = 1;
constexpr int kResultColumn = 9;
constexpr const char* kPass = "PASS";
constexpr const char* kFail = "FAIL";

} // namespace

const QStringList& ProductionLog::Header() {
    static const QStringList header = {"time",        "id",           "station",       "baud",
                                       "parity",      "stop",         "temperature",   "offset_before",
                                       "offset_after", "result",      "reason"};
    return header;
}

QByteArray ProductionLog::Line(const QStringList& fields) {
    QStringList quoted;
    for (QString field : fields) {
        quoted << '"' + field.replace('"', "\"\"") + '"';
    }
    return quoted.join(',').toUtf8() + "\r\n";
}

// A comma inside quotes stays in its field: "a,b","c""d" gives a,b and c"d. The last field has no
// comma after it, so it is added after the loop.
QStringList ProductionLog::Fields(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields << field;
            field.clear();
        } else if (c != '\r' && c != '\n') {
            field += c;
        }
    }
    fields << field;
    return fields;
}

bool ProductionLog::Open(const QString& path, QString* error) {
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadWrite)) {
        *error = m_file.errorString();
        return false;
    }
    QByteArray contents = m_file.readAll();
    if (contents.startsWith(kBom)) {
        contents.remove(0, 3);
    }
    const QStringList lines = QString::fromUtf8(contents).split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = Fields(lines[i]);
        bool ok = false;
        const uint id = fields.value(kIdColumn).toUInt(&ok);
        // The range check keeps the cast from wrapping: 65537 would otherwise count as module 1. A
        // missing column yields an empty text, which fails toUInt.
        if (ok && id <= 0xFFFF && fields.value(kResultColumn) == QLatin1String(kPass)) {
            m_passed.insert(std::uint16_t(id));
        }
    }
    if (m_file.size() == 0) {
        const QByteArray header = QByteArray(kBom) + Line(Header());
        if (m_file.write(header) != header.size() || !m_file.flush()) {
            *error = m_file.errorString();
            return false;
        }
    } else if (!contents.isEmpty() && !contents.endsWith('\n')) {
        // A row cut short by a power cut is closed off, so the next one starts on its own line.
        m_file.seek(m_file.size());
        m_file.write("\r\n");
    }
    m_file.seek(m_file.size());
    return true;
}

bool ProductionLog::Append(const LogRow& row, QString* error) {
    const QByteArray line = Line({row.time, QString::number(row.id), row.station, row.baud, row.parity,
                                  row.stop, row.temperature, row.offsetBefore, row.offsetAfter,
                                  QLatin1String(row.pass ? kPass : kFail), row.reason});
    // flush hands Qt's buffer to the system and fsync waits until the device has it, so their
    // order matters.
    if (m_file.write(line) != line.size() || !m_file.flush() || ::fsync(m_file.handle()) != 0) {
        *error = m_file.errorString();
        return false;
    }
    // Marked only once the row is on disk. A later FAIL does not take the ID out again.
    if (row.pass) {
        m_passed.insert(row.id);
    }
    return true;
}

} // namespace tvk58::cli
