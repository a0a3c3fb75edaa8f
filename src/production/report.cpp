#include "report.h"

#include "csv.h"
#include "files.h"
#include "messages.h"

#include <QJsonArray>
#include <QSet>
#include <QSaveFile>
#include <QTimeZone>

#include <algorithm>

namespace tvk58::cli {

namespace {

// The columns of the table on standard output; the document and the CSV file carry them all.
// The reason, the one in the user's language, comes last, where its width (a Chinese character
// takes two places) disturbs nothing.
const char* const kTableColumns[] = {"time",          "id",           "result",      "bench",
                                     "operator",      "port",         "temperature", "reference",
                                     "offset_before", "offset_after", "reason"};

QString jsonKey(const char* column) {
    return QLatin1String(column).toString().replace('_', '-');
}

// A column as the document has it: the readings and settings as numbers, as produce's units have
// them (null where the record has none); the rest as stored.
QJsonValue recordValue(const char* column, const QVariant& value) {
    static const QSet<QString> numbers = {"station",       "baud",         "stop",
                                          "temperature",   "offset_before", "offset_after",
                                          "temperature_before", "reference"};
    if (!numbers.contains(QLatin1String(column))) {
        return QJsonValue::fromVariant(value);
    }
    const auto number = ReadNumber(value.toString().toStdString());
    return number ? QJsonValue(*number)
                  : value.toString().isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

// The instants at which the local clock shows the wall time (a date and time without an offset):
// none in a gap (the clocks skip it), two in an overlap (they go back), one otherwise; oldest
// first.
QList<QDateTime> instantsOf(const QDateTime& wall) {
    const QDateTime naive(wall.date(), wall.time(), Qt::UTC);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QList<int> offsets;
    for (const qint64 around : {-86400LL, 0LL, 86400LL}) {
        const int offset = zone.offsetFromUtc(naive.addSecs(around));
        if (!offsets.contains(offset)) {
            offsets << offset;
        }
    }
    QList<QDateTime> instants;
    for (const int offset : std::as_const(offsets)) {
        const QDateTime instant = naive.addSecs(-offset);
        if (zone.offsetFromUtc(instant) == offset && !instants.contains(instant)) {
            instants << instant;
        }
    }
    std::sort(instants.begin(), instants.end());
    return instants;
}

// A day alone means from its first moment here (since) or up to the first moment of the next day
// (until): midnight, or where the clocks skip midnight, the moment they skip to. A date and time
// without an offset is this zone's, as date -d takes it: refused in a gap, the first of the two in
// an overlap, and said so. A fraction of a second is kept: the store's whole seconds are compared
// with the moment itself.
Result readDate(const QCommandLineParser& parser, const QCommandLineOption& option, bool endOfDay,
                QDateTime& out, QStringList& notes) {
    if (!parser.isSet(option)) {
        return {};
    }
    const QString name = "--" + option.names().first();
    const QString text = parser.value(option);
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid() && text.size() == 10) {
        out = (endOfDay ? day.addDays(1) : day).startOfDay();
        return {};
    }
    out = QDateTime::fromString(text, Qt::ISODate);
    // Without an offset, the text is read as a wall time of this zone.
    const QDateTime wall = QDateTime::fromString(text + 'Z', Qt::ISODate);
    const bool local = wall.isValid() && (!out.isValid() || out.timeSpec() == Qt::LocalTime);
    if (local) {
        const QList<QDateTime> instants = instantsOf(wall);
        if (instants.isEmpty()) {
            return Failed(kExitUsage, Tr(msg::kDateInGap).arg(name, text));
        }
        out = instants.first().toLocalTime();
        if (instants.size() > 1) {
            notes << Tr(msg::kDateInOverlap).arg(name, text, out.toOffsetFromUtc(out.offsetFromUtc()).toString(Qt::ISODate));
        }
    }
    if (!out.isValid()) {
        return Failed(kExitUsage, Tr(msg::kBadDate).arg(name, text));
    }
    const int fraction = out.time().msec();
    if (endOfDay) {
        out = out.addMSecs(1000 - fraction); // the records of that second are included
    } else if (fraction != 0) {
        out = out.addMSecs(1000 - fraction); // a record at the whole second before is not
    }
    return {};
}

const RowColumn& columnNamed(const char* name) {
    return *std::find_if(RowColumns().begin(), RowColumns().end(),
                         [name](const RowColumn& c) { return qstrcmp(c.name, name) == 0; });
}

// A cell of the table, its control characters shown as escapes: a record's text never moves the
// terminal's cursor or starts a line of its own.
QString cellOf(const RowColumn& column, const LogRow& row) {
    return Escaped(column.get(row).toString());
}

// The table in two walks of the records, one for the widths and one for the lines, so that no
// more than a row is held at a time.
bool printTable(ProductionStore& store, const StoreQuery& query, const std::vector<qsizetype>& widths,
                Output& out, QString* error) {
    const auto lineOf = [&widths](const QStringList& cells) {
        QString text;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            text += cells[i].leftJustified(widths[std::size_t(i)] + 2);
        }
        while (text.endsWith(' ')) {
            text.chop(1);
        }
        return text;
    };
    QStringList header;
    for (const char* name : kTableColumns) {
        header << jsonKey(name);
    }
    out.Line(lineOf(header));
    return store.History(
        query,
        [&](const LogRow& row) {
            QStringList cells;
            for (const char* name : kTableColumns) {
                cells << cellOf(columnNamed(name), row);
            }
            out.Line(lineOf(cells));
            return true;
        },
        error);
}

Result saveCsv(ProductionStore& store, const StoreQuery& query, const QString& file, QString* error) {
    if (Result r = CheckSaveTarget(file); !r.ok()) {
        return r;
    }
    // The production log's own header and rows, so that the file opens like the log.
    QSaveFile saved(file);
    bool written = saved.open(QIODevice::WriteOnly);
    const auto write = [&saved, &written](const QByteArray& bytes) {
        written = written && saved.write(bytes) == bytes.size();
    };
    write(QByteArray(kUtf8Bom.data(), qsizetype(kUtf8Bom.size())) + ProductionLog::Line(ProductionLog::Header()));
    if (!store.History(
            query,
            [&](const LogRow& row) {
                write(ProductionLog::Line(ProductionLog::RowFields(row)));
                return written;
            },
            error)) {
        return Failed(kExitUsage, Tr(msg::kCannotOpenStore).arg(*error));
    }
    if (!written || !saved.commit()) {
        return Failed(kExitUsage, Tr(msg::kCannotWrite).arg(file + ": " + saved.errorString()));
    }
    return {};
}

} // namespace

ReportOptionSet::ReportOptionSet()
    : db("db", Tr(msg::kOptDb), "FILE|URL"), log("log", Tr(msg::kOptLog), "FILE"),
      id("id", Tr(msg::kOptReportId), "N"), since("since", Tr(msg::kOptSince), "DATE"),
      until("until", Tr(msg::kOptUntil), "DATE"), bench("bench", Tr(msg::kOptBench), "B"),
      result("result", Tr(msg::kOptResult), "PASS|FAIL"), csv("csv", Tr(msg::kOptReportCsv), "FILE") {}

QList<QCommandLineOption> ReportOptionSet::List() const {
    return {db, log, id, since, until, bench, result, csv};
}

Result ReportOptionSet::Read(const QCommandLineParser& parser, ReportOptions& out) const {
    if (parser.isSet(db)) {
        out.db = parser.value(db);
    } else if (parser.isSet(log)) {
        out.db = ProductionStore::BesideLog(parser.value(log));
    } else {
        return Failed(kExitUsage, Tr(msg::kNeedStore));
    }
    if (parser.isSet(id)) {
        bool ok = false;
        const uint value = parser.value(id).toUInt(&ok);
        if (!ok || value > 0xFFFF) {
            return Failed(
                kExitUsage,
                Tr(msg::kBadWholeNumber).arg("--id").arg(0).arg(0xFFFF).arg(parser.value(id)));
        }
        out.query.id = std::uint16_t(value);
    }
    if (Result r = readDate(parser, since, false, out.query.since, out.notes); !r.ok()) {
        return r;
    }
    if (Result r = readDate(parser, until, true, out.query.until, out.notes); !r.ok()) {
        return r;
    }
    out.query.bench = parser.value(bench);
    if (parser.isSet(result)) {
        const QString wanted = parser.value(result).toUpper();
        if (wanted != "PASS" && wanted != "FAIL") {
            return Failed(kExitUsage, Tr(msg::kBadResult).arg(parser.value(result)));
        }
        out.query.pass = wanted == "PASS";
    }
    out.csv = parser.value(csv);
    return {};
}

Result RunReport(const ReportOptions& options, Output& out) {
    for (const QString& note : options.notes) {
        out.Note(note, Level::Warning, "date-resolved");
    }
    QString error;
    const QString shown = ProductionStore::Shown(options.db);
    // A report only reads: a store that is not there is said so, not made.
    const std::shared_ptr<ProductionStore> store =
        ProductionStore::Open(options.db, ProductionStore::Missing::Refuse, &error);
    // A first walk counts the records and measures the table's columns.
    qsizetype count = 0;
    std::vector<qsizetype> widths;
    for (const char* name : kTableColumns) {
        widths.push_back(jsonKey(name).size());
    }
    const bool walked = store && store->History(
                                     options.query,
                                     [&](const LogRow& row) {
                                         ++count;
                                         if (options.csv.isEmpty() && !out.json()) {
                                             for (std::size_t i = 0; i < widths.size(); ++i) {
                                                 widths[i] = std::max(widths[i], cellOf(columnNamed(kTableColumns[i]), row).size());
                                             }
                                         }
                                         return true;
                                     },
                                     &error);
    if (!walked) {
        return Failed(kExitUsage, Tr(msg::kCannotOpenStore).arg(shown + ": " + error));
    }
    // The document's records are written as the store gives them, when the document is printed.
    out.StreamMember("records", [store, query = options.query](const auto& put) {
        QString ignored;
        store->History(
            query,
            [&put](const LogRow& row) {
                QJsonObject record;
                for (const RowColumn& c : RowColumns()) {
                    record[jsonKey(c.name)] = recordValue(c.name, c.get(row));
                }
                put(record);
                return true;
            },
            &ignored);
    });
    if (!options.csv.isEmpty()) {
        if (Result r = saveCsv(*store, options.query, options.csv, &error); !r.ok()) {
            return r;
        }
        out.Document()["file"] = options.csv;
        out.Note(Tr(msg::kRecordsSaved).arg(count).arg(options.csv));
        return {};
    }
    if (!out.json() && !printTable(*store, options.query, widths, out, &error)) {
        return Failed(kExitUsage, Tr(msg::kCannotOpenStore).arg(shown + ": " + error));
    }
    out.Note(Tr(msg::kRecordCount).arg(count));
    return {};
}

} // namespace tvk58::cli
