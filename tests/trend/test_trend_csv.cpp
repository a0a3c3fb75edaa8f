// The trend's CSV log read back by a CSV reader of the test's own: the mark, the header, one row
// per sample with its time (milliseconds and the zone's offset) and its values as numbers, and
// each row on disk as soon as it is written.
#include "trend_csv.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace tvk58::trend;

namespace {

// RFC 4180: fields separated by commas, quoted fields may hold commas, doubled quotes and line
// breaks, records end in CR LF.
QList<QStringList> readCsv(const QString& text) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    const auto next = [&text](qsizetype i) { return i + 1 < text.size() ? text[i + 1] : QChar(); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && next(i) == '"') {
                field += c;
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record << field;
            field.clear();
        } else if (c == '\r' && next(i) == '\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty()) {
        records << (record << field);
    }
    return records;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestTrendCsv : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // A zone with an offset, so that a time written without one is caught.
        qputenv("TZ", "Asia/Shanghai");
        ::tzset();
    }

    void rowsReadBack() {
        QTemporaryDir dir;
        const QString path = dir.filePath("trend.csv");
        TrendCsv csv;
        QString error;
        QVERIFY2(csv.Open(path, &error), qPrintable(error));

        const std::int64_t t0 =
            QDateTime::fromString("2026-12-31T09:30:00.000+08:00", Qt::ISODateWithMs)
                .toMSecsSinceEpoch();
        std::vector<Sample> samples(4);
        samples[0] = {t0, {25.3, 31.2, 109}};
        samples[1] = {t0 + 1001, {-12.8, std::nullopt, 65535}}; // the module temperature not read
        samples[2] = {t0 + 2047, {std::nullopt, 30.9, std::nullopt}};
        samples[3] = {t0 + 86'399'999, {1234.5, -0.1, 0}};
        for (const Sample& s : samples) {
            const qint64 before = fileBytes(path).size();
            QVERIFY2(csv.Write(s, &error), qPrintable(error));
            QVERIFY(fileBytes(path).size() > before); // on disk at once, the file still open
        }

        const QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> records = readCsv(QString::fromUtf8(bytes.mid(3)));
        QCOMPARE(records.size(), qsizetype(samples.size() + 1));
        QCOMPARE(records[0],
                 (QStringList{"time", "temperature", "module-temperature", "resistance"}));
        QCOMPARE(records[1][0], QString("2026-12-31T09:30:00.000+08:00"));
        QCOMPARE(records[2][0], QString("2026-12-31T09:30:01.001+08:00"));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const QStringList& r = records[qsizetype(i) + 1];
            QCOMPARE(r.size(), 4);
            QCOMPARE(QDateTime::fromString(r[0], Qt::ISODateWithMs).toMSecsSinceEpoch(),
                     samples[i].ms);
            for (std::size_t m = 0; m < kMeasures; ++m) {
                const QString& field = r[qsizetype(m) + 1];
                if (!samples[i].values[m]) {
                    QVERIFY(field.isEmpty());
                    continue;
                }
                bool ok = false;
                QCOMPARE(field.toDouble(&ok), *samples[i].values[m]);
                QVERIFY2(ok, qPrintable(field));
            }
        }
        QCOMPARE(records[2][3], QString("65535"));
    }

    void unwritablePlaceSaysWhy() {
        TrendCsv csv;
        QString error;
        QVERIFY(!csv.Open("/proc/tvk58-no-such-place/trend.csv", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!csv.IsOpen());
    }
};

QTEST_GUILESS_MAIN(TestTrendCsv)
#include "test_trend_csv.moc"
