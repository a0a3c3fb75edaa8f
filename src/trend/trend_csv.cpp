/*
 * Formats samples as CSV lines and writes them to one file at a time. Open sends the byte-order
 * mark and header through the same put as Write sends rows, so every failed write is reported
 * alike.
 */
#include "trend_csv.h"

#include "csv.h"

#include <QDateTime>

namespace tvk58::trend {

namespace {
// Enough digits for any register's number or a temperature in tenths, and no float noise after.
constexpr int kDigits = 10;

std::string number(const std::optional<double>& v) {
    // An absent value gives an empty field, not 0; 23.400000000000002 comes out as 23.4.
    return v ? QString::number(*v, 'g', kDigits).toStdString() : std::string();
}
} // namespace

const QStringList& TrendCsv::Header() {
    // The field names of the command line's watch, so that one tool reads both files.
    static const QStringList header = {"time", "temperature", "module-temperature", "resistance"};
    return header;
}

QByteArray TrendCsv::Row(const Sample& sample) {
    // A plain local time prints no offset in ISO format, so the time is converted to its own fixed
    // offset first.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(sample.ms);
    const std::string fields[] = {
        local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString(),
        number(sample.Value(Measure::Temperature)),
        number(sample.Value(Measure::ModuleTemperature)),
        number(sample.Value(Measure::Resistance))};
    return QByteArray::fromStdString(CsvLine(fields));
}

bool TrendCsv::Open(const QString& path, QString* error) {
    Close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = m_file.errorString();
        return false;
    }
    std::vector<std::string> header;
    for (const QString& name : Header()) {
        header.push_back(name.toStdString());
    }
    if (!put(QByteArray(kUtf8Bom.data(), qsizetype(kUtf8Bom.size())) +
                 QByteArray::fromStdString(CsvLine(header)),
             error)) {
        // A file without its header does not stay open; error was already filled by put.
        Close();
        return false;
    }
    return true;
}

bool TrendCsv::Write(const Sample& sample, QString* error) {
    return put(Row(sample), error);
}

bool TrendCsv::put(const QByteArray& bytes, QString* error) {
    // A short write counts as failure. The flush matters for errors too: write may only fill the
    // buffer, and a full disk shows up when it is emptied.
    if (m_file.write(bytes) != bytes.size() || !m_file.flush()) {
        *error = m_file.errorString();
        return false;
    }
    return true;
}

void TrendCsv::Close() {
    if (m_file.isOpen()) {
        m_file.close();
    }
}

} // namespace tvk58::trend
