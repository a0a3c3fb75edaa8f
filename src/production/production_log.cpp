#include "production_log.h"

#include "csv.h"
#include "files.h"
#include "messages.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tvk58::cli {

namespace {

constexpr int kIdColumn = 1;
constexpr int kResultColumn = 9;
// The columns of a log made before modules were traced: time to reason.
constexpr qsizetype kShortColumns = 11;
constexpr const char* kPass = "PASS";
constexpr const char* kFail = "FAIL";
// Enough for the header line however a spreadsheet may have saved it.
constexpr qint64 kHeadBytes = 4096;

} // namespace

const QStringList& ProductionLog::Header() {
    // The first eleven are the columns logs have always had; the ones that trace a module come
    // after them, so that a column keeps its place in every log. Named as the JSON document names
    // them.
    static const QStringList header = {"time",          "id",             "station",      "baud",
                                       "parity",        "stop",           "temperature",  "offset-before",
                                       "offset-after",  "result",         "reason",       "reason-code",
                                       "temperature-before", "reference", "samples",      "sensor",
                                       "profile",       "profile-sha256", "tool-version", "bench",
                                       "operator",      "port"};
    return header;
}

namespace {
// The header as a log has it, or its first eleven columns as logs had them before modules were
// traced; also with the names logs had before the columns were named as the JSON document names
// them ("offset_before"). The number of columns it has, or 0 for another table.
qsizetype columnsOf(QStringList fields) {
    fields.replaceInStrings("_", "-");
    if (fields == ProductionLog::Header() || fields == ProductionLog::Header().first(kShortColumns)) {
        return fields.size();
    }
    return 0;
}
} // namespace

namespace {
bool formulaStart(const QString& text) {
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text[0]);
}
} // namespace

QString Protected(const QString& text) {
    const bool marked = text.startsWith('\'') && formulaStart(text.mid(1));
    return formulaStart(text) || marked ? '\'' + text : text;
}

QString Unprotected(const QString& text) {
    return text.startsWith('\'') && (formulaStart(text.mid(1)) || text.mid(1).startsWith('\''))
               ? text.mid(1)
               : text;
}

bool HasControl(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

QString Escaped(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        if (c == '\\') {
            shown += QStringLiteral("\\\\");
        } else if (c == '\n') {
            shown += QStringLiteral("\\n");
        } else if (c == '\r') {
            shown += QStringLiteral("\\r");
        } else if (c == '\t') {
            shown += QStringLiteral("\\t");
        } else if (HasControl(QString(c))) {
            shown += QStringLiteral("\\x%1").arg(c.unicode(), c.unicode() > 0xFF ? 4 : 2, 16, QChar('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

QStringList ProductionLog::RowFields(const LogRow& row) {
    // The free texts as a spreadsheet would not take them for formulas; numbers stay numbers.
    return {row.time,
            QString::number(row.id),
            row.station,
            row.baud,
            row.parity,
            row.stop,
            row.temperature,
            row.offsetBefore,
            row.offsetAfter,
            QLatin1String(row.pass ? kPass : kFail),
            Protected(row.reason),
            row.reasonCode,
            row.temperatureBefore,
            row.reference,
            QString::number(row.samples),
            row.sensor,
            Protected(row.profile),
            row.profileSha256,
            row.toolVersion,
            Protected(row.bench),
            Protected(row.operator_),
            Protected(row.port)};
}

QByteArray ProductionLog::Line(const QStringList& fields) {
    std::vector<std::string> utf8;
    for (const QString& field : fields) {
        utf8.push_back(field.toStdString());
    }
    return QByteArray::fromStdString(CsvLine(utf8));
}

QStringList ProductionLog::Fields(const QString& line) {
    QStringList fields;
    for (const std::string& field : CsvFields(line.toStdString())) {
        fields << QString::fromStdString(field);
    }
    return fields;
}

QList<QStringList> ProductionLog::Rows(const QString& text) {
    QList<QStringList> rows;
    QStringList fields;
    QString field;
    bool quoted = false;   // inside a quoted field
    bool anything = false; // the row has begun
    const auto endField = [&] {
        fields << field;
        field.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += c;
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            anything = true;
        } else if (c == ',') {
            endField();
            anything = true;
        } else if (c == '\n' || c == '\r') {
            if (anything) {
                endField();
                rows << fields;
            }
            fields.clear();
            anything = false;
        } else {
            field += c;
            anything = true;
        }
    }
    if (anything) {
        endField();
        rows << fields;
    }
    return rows;
}

void ProductionLog::Discard(const QString& path) {
    if (m_fd >= 0 && m_created) {
        ::unlink(QFile::encodeName(path).constData());
        ::close(m_fd);
        m_fd = -1;
    }
}

ProductionLog::~ProductionLog() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool ProductionLog::Open(const QString& path, QString* error) {
    const auto fail = [this, error](const QString& why) {
        *error = why;
        ::close(m_fd);
        m_fd = -1;
        return false;
    };
    // Appended to only, so no row can land on an earlier one; a link is refused rather than
    // written through.
    m_fd = OpenAppendFile(path, Tr(msg::kLogIsLink), error);
    if (m_fd < 0) {
        return false;
    }
    if (!lock(error)) {
        return fail(*error);
    }
    // The first line is looked at before the rest is read, so a large file that is no log is
    // refused without reading it all.
    QByteArray contents;
    if (const int failure = ReadFrom(m_fd, 0, kHeadBytes, contents); failure != 0) {
        return fail(FileErrorText(failure));
    }
    const QByteArray header = QByteArray(kUtf8Bom.data(), qsizetype(kUtf8Bom.size())) + Line(Header());
    if (header.startsWith(contents)) {
        // A new log, or one whose header the disk had no room for.
        m_created = contents.isEmpty();
        return append(header.mid(contents.size()), error) || fail(*error);
    }
    const QByteArray unmarked = contents.startsWith(kUtf8Bom) ? contents.mid(qsizetype(kUtf8Bom.size())) : contents;
    const qsizetype firstLineEnd = unmarked.indexOf('\n');
    const QStringList found = firstLineEnd < 0 ? QStringList() : Fields(QString::fromUtf8(unmarked.left(firstLineEnd)));
    m_columns = columnsOf(found);
    if (m_columns == 0) {
        return fail(Tr(msg::kNotALog));
    }
    QByteArray rest;
    if (const int failure = ReadFrom(m_fd, contents.size(), -1, rest); failure != 0) {
        return fail(FileErrorText(failure));
    }
    contents += rest;
    // Read as CSV, not by lines: a line break inside a quoted field is part of the field.
    m_rows = Rows(QString::fromUtf8(contents.startsWith(kUtf8Bom) ? contents.mid(qsizetype(kUtf8Bom.size())) : contents));
    if (!m_rows.isEmpty()) {
        m_rows.removeFirst(); // the header
    }
    for (const QStringList& fields : std::as_const(m_rows)) {
        bool ok = false;
        const uint id = fields.value(kIdColumn).toUInt(&ok);
        if (ok && id <= 0xFFFF && fields.value(kResultColumn) == QLatin1String(kPass)) {
            m_passed.insert(std::uint16_t(id));
        }
    }
    // A row cut short by a power cut or a full disk is closed off, so the next one starts on its
    // own line; it stays in the log as it was.
    if (!contents.endsWith('\n') && !append(contents.endsWith('\r') ? "\n" : "\r\n", error)) {
        return fail(*error);
    }
    return true;
}

// A record lock over the whole file, taken without waiting: a second run on the log is refused at
// once instead of mixing its rows with this one's. A POSIX record lock rather than flock or an
// open file description lock, because only its F_GETLK names the holder's PID (an open file
// description lock is reported as PID -1), and the kernel drops it when the holder ends however it
// ends, so no stale lock is ever left to clean up. It is also dropped when this process closes
// any descriptor of the file: the log is opened here only, once.
bool ProductionLog::lock(QString* error) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(m_fd, F_SETLK, &whole) == 0) {
            return true;
        }
        if (errno != EACCES && errno != EAGAIN) {
            *error = FileErrorText(errno);
            return false;
        }
        if (::fcntl(m_fd, F_GETLK, &whole) != 0) {
            *error = FileErrorText(errno);
            return false;
        }
        if (whole.l_type != F_UNLCK) {
            *error = Tr(msg::kLogInUse).arg(whole.l_pid > 0 ? QString::number(whole.l_pid) : QStringLiteral("?"));
            return false;
        }
        // The holder ended between the two calls: the lock may be free now.
    }
    *error = Tr(msg::kLogInUse).arg(QStringLiteral("?"));
    return false;
}

// bytes at the end of the log, synced. A short write is continued: on a full disk the next one
// fails with ENOSPC (EFBIG under a file-size limit), and that is what error says.
bool ProductionLog::append(const QByteArray& bytes, QString* error) {
    if (const int failure = WriteAll(m_fd, bytes); failure != 0) {
        *error = FileErrorText(failure);
        return false;
    }
    // Some file systems find out that the disk is full only here.
    while (::fsync(m_fd) != 0) {
        if (errno != EINTR) {
            *error = FileErrorText(errno);
            return false;
        }
    }
    return true;
}

bool ProductionLog::Append(const LogRow& row, QString* error) {
    if (!append(Line(RowFields(row).first(m_columns)), error)) {
        return false;
    }
    if (row.pass) {
        m_passed.insert(row.id);
    }
    return true;
}

} // namespace tvk58::cli
