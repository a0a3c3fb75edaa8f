/*
 * Turns the records of a production store into a report. The command line is first read into a
 * store to open and a query, and bad values are refused before the store is touched. The rows the
 * query yields then go into the output document in full, and after that either to a CSV file or to
 * a table on standard output. The document, the table and the CSV file all draw on the same list
 * of rows, so they show the same records in the same order.
 */
#include "report.h"

#include "csv.h"
#include "files.h"
#include "messages.h"

#include <QJsonArray>
#include <QSet>
#include <QSaveFile>

#include <algorithm>

namespace tvk58::cli {

namespace {

// The columns of the table on standard output; the document and the CSV file carry them all.
// The reason, the one in the user's language, comes last, where its width (a Chinese character
// takes two places) disturbs nothing.
const char* const kTableColumns[] = {"time",          "id",           "result",      "bench",
                                     "operator",      "port",         "temperature", "reference",
                                     "offset_before", "offset_after", "reason"};

// For example, "offset_before" becomes "offset-before". The table's headings go through here too,
// so they match the document's keys.
QString jsonKey(const char* column) {
    return QLatin1String(column).toString().replace('_', '-');
}

// A column as the document has it: the readings and settings as numbers, as produce's units have
// them (null where the record has none); the rest as stored.
QJsonValue recordValue(const char* column, const QVariant& value) {
    // These are the column names with underscores, so the test must come before jsonKey changes
    // them.
    static const QSet<QString> numbers = {"station",       "baud",         "stop",
                                          "temperature",   "offset_before", "offset_after",
                                          "temperature_before", "reference"};
    if (!numbers.contains(QLatin1String(column))) {
        return QJsonValue::fromVariant(value);
    }
    // "23.5" becomes the number 23.5 and an empty text null; a text that is no number stays as
    // text, so the document still shows what was stored.
    const auto number = ReadNumber(value.toString().toStdString());
    return number ? QJsonValue(*number)
                  : value.toString().isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

// A day alone means from its midnight here (since) or up to its end (until).
Result readDate(const QCommandLineParser& parser, const QCommandLineOption& option, bool endOfDay,
                QDateTime& out) {
    // Without the option, out keeps what the caller put there.
    if (!parser.isSet(option)) {
        return {};
    }
    const QString text = parser.value(option);
    const QDate day = QDate::fromString(text, Qt::ISODate);
    // The length tells a plain day such as 2026-03-05 from a day with a time, whose time would
    // otherwise be lost.
    if (day.isValid() && text.size() == 10) {
        // As an until, 2026-03-05 becomes 2026-03-06 00:00, the first moment after that day.
        out = QDateTime(endOfDay ? day.addDays(1) : day, QTime(0, 0));
        return {};
    }
    out = QDateTime::fromString(text, Qt::ISODate);
    if (!out.isValid()) {
        return Failed(kExitUsage, Tr(msg::kBadDate).arg("--" + option.names().first(), text));
    }
    // An until of 10:00:00 becomes 10:00:01, so that a record of 10:00:00 still lies before the
    // bound.
    if (endOfDay) {
        out = out.addSecs(1); // the store keeps whole seconds
    }
    return {};
}

void printTable(const QList<LogRow>& rows, Output& out) {
    std::vector<const RowColumn*> columns;
    for (const char* name : kTableColumns) {
        // Every name in kTableColumns must be among RowColumns(), since the iterator found is
        // dereferenced as it is.
        columns.push_back(
            &*std::find_if(RowColumns().begin(), RowColumns().end(),
                           [name](const RowColumn& c) { return qstrcmp(c.name, name) == 0; }));
    }
    // The headings are the first line of cells, so they count towards the widths and are printed
    // even when there are no rows.
    std::vector<QStringList> cells(1);
    for (const RowColumn* c : columns) {
        cells[0] << jsonKey(c->name);
    }
    for (const LogRow& row : rows) {
        QStringList line;
        for (const RowColumn* c : columns) {
            line << c->get(row).toString();
        }
        cells.push_back(line);
    }
    std::vector<qsizetype> widths(columns.size(), 0);
    for (const QStringList& line : cells) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            widths[i] = std::max(widths[i], line[qsizetype(i)].size());
        }
    }
    for (const QStringList& line : cells) {
        QString text;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Two spaces part the columns: under "result", PASS is padded to 6 + 2 = 8 characters.
            text += line[qsizetype(i)].leftJustified(widths[i] + 2);
        }
        // The last column is padded like the others, and its cell may be empty.
        while (text.endsWith(' ')) {
            text.chop(1);
        }
        out.Line(text);
    }
}

Result saveCsv(const QList<LogRow>& rows, const QString& file) {
    if (Result r = CheckSaveTarget(file); !r.ok()) {
        return r;
    }
    // The production log's own header and rows, so that the file opens like the log.
    QByteArray bytes = QByteArray(kUtf8Bom.data(), qsizetype(kUtf8Bom.size())) + ProductionLog::Line(ProductionLog::Header());
    for (const LogRow& row : rows) {
        bytes += ProductionLog::Line(ProductionLog::RowFields(row));
    }
    QSaveFile saved(file);
    // QSaveFile writes to a temporary file that replaces the target at commit, so after a failed
    // or short write an existing file keeps its old content.
    if (!saved.open(QIODevice::WriteOnly) || saved.write(bytes) != bytes.size() ||
        !saved.commit()) {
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
    // When both options are given, the store named by db wins over the one beside the log.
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
        // The range is checked before the cast to 16 bits, which would turn 70000 into 4464.
        if (!ok || value > 0xFFFF) {
            return Failed(
                kExitUsage,
                Tr(msg::kBadWholeNumber).arg("--id").arg(0).arg(0xFFFF).arg(parser.value(id)));
        }
        out.query.id = std::uint16_t(value);
    }
    if (Result r = readDate(parser, since, false, out.query.since); !r.ok()) {
        return r;
    }
    if (Result r = readDate(parser, until, true, out.query.until); !r.ok()) {
        return r;
    }
    out.query.bench = parser.value(bench);
    if (parser.isSet(result)) {
        const QString wanted = parser.value(result).toUpper();
        if (wanted != "PASS" && wanted != "FAIL") {
            return Failed(kExitUsage, Tr(msg::kBadResult).arg(parser.value(result)));
        }
        // Set when the option is given; otherwise pass stays as the caller had it.
        out.query.pass = wanted == "PASS";
    }
    out.csv = parser.value(csv);
    return {};
}

Result RunReport(const ReportOptions& options, Output& out) {
    QString error;
    // A report only reads: a store that is not there is said so, not made.
    const std::unique_ptr<ProductionStore> store =
        ProductionStore::Open(options.db, ProductionStore::Missing::Refuse, &error);
    QList<LogRow> rows;
    // A store that did not open ends the test before History is called; either failure leaves its
    // reason in error.
    if (!store || !store->History(options.query, &rows, &error)) {
        return Failed(
            kExitUsage,
            Tr(msg::kCannotOpenStore).arg(ProductionStore::Shown(options.db) + ": " + error));
    }
    QJsonArray records;
    for (const LogRow& row : rows) {
        QJsonObject record;
        for (const RowColumn& c : RowColumns()) {
            record[jsonKey(c.name)] = recordValue(c.name, c.get(row));
        }
        records.append(record);
    }
    // The records are in the document before the CSV file is tried, so they stay there even if
    // saving fails.
    out.Document()["records"] = records;
    if (!options.csv.isEmpty()) {
        if (Result r = saveCsv(rows, options.csv); !r.ok()) {
            return r;
        }
        out.Document()["file"] = options.csv;
        out.Note(Tr(msg::kRecordsSaved).arg(rows.size()).arg(options.csv));
        return {};
    }
    printTable(rows, out);
    out.Note(Tr(msg::kRecordCount).arg(rows.size()));
    return {};
}

} // namespace tvk58::cli
