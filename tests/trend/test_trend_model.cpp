// The trend's history: statistics over a span, the settled mark, values gathered into samples,
// and the thinning for drawing, which must keep every column's lowest and highest value.
#include "trend_model.h"

#include <QTest>

#include <cmath>
#include <map>

using namespace tvk58::trend;

namespace {

// "0=20.0 10=20.1 ...": temperatures at seconds.
TrendModel series(const QString& text) {
    // An empty text gives an empty model, since SkipEmptyParts leaves no pair to append.
    TrendModel model;
    for (const QString& pair : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split('=');
        // Just the temperature is filled in; the sample's other measurements stay without a value.
        Sample s;
        // Seconds become whole milliseconds, so "10" is stored as 10000.
        s.ms = std::int64_t(parts[0].toDouble() * 1000);
        s.values[std::size_t(Measure::Temperature)] = parts[1].toDouble();
        model.Append(s);
    }
    return model;
}

} // namespace

// Each test builds its own model, so no state passes between tests; the _data functions give the
// rows that the function of the same name runs on.
class TestTrendModel : public QObject {
    Q_OBJECT
  private slots:
    void statistics_data() {
        QTest::addColumn<QString>("temperatures");
        QTest::addColumn<double>("from"); // s
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("deviation");
        // The eight values sum to 40, so the mean is 5; their squared distances from it sum to 32,
        // divided by n - 1 = 7, not by 8.
        QTest::newRow("whole") << "0=2 1=4 2=4 3=4 4=5 5=5 6=7 7=9" << 0.0 << 7.0 << 8 << 2.0 << 9.0
                               << 5.0 << std::sqrt(32.0 / 7);
        // The readings at exactly 1 s and 3 s count, which makes three values of 4.
        QTest::newRow("span ends included")
            << "0=2 1=4 2=4 3=4 4=5 5=5 6=7 7=9" << 1.0 << 3.0 << 3 << 4.0 << 4.0 << 4.0 << 0.0;
        // With a single value n - 1 is zero, so the deviation has to be given as 0 instead of
        // being divided out.
        QTest::newRow("one value")
            << "0=20 10=21.5 20=22" << 5.0 << 15.0 << 1 << 21.5 << 21.5 << 21.5 << 0.0;
        // No reading lies between 2 s and 8 s. All the figures are then 0, and the count alone
        // tells this from real readings of zero.
        QTest::newRow("empty span") << "0=20 10=21" << 2.0 << 8.0 << 0 << 0.0 << 0.0 << 0.0 << 0.0;
        // A maximum that started from 0 instead of from the first reading would fail here.
        QTest::newRow("below zero")
            << "0=-40.5 1=-39.5" << 0.0 << 1.0 << 2 << -40.5 << -39.5 << -40.0 << std::sqrt(0.5);
        // A plain sum of squares loses a tenth's spread at 400 °C over a day; the deviation must
        // not.
        QTest::newRow("large values, small spread")
            << "0=400.1 1=400.3 2=400.1 3=400.3" << 0.0 << 3.0 << 4 << 400.1 << 400.3 << 400.2
            << std::sqrt(0.04 / 3);
    }
    void statistics() {
        QFETCH(QString, temperatures);
        QFETCH(double, from);
        QFETCH(double, to);
        const Statistics s =
            series(temperatures)
                .Stats(Measure::Temperature, std::int64_t(from * 1000), std::int64_t(to * 1000));
        QFETCH(int, count);
        QCOMPARE(int(s.count), count);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, mean);
        QFETCH(double, deviation);
        // The tolerance is absolute because some rows expect 0, where QCOMPARE's relative
        // comparison of doubles would accept nothing but an exact zero.
        QVERIFY(std::abs(s.min - min) < 1e-9);
        QVERIFY(std::abs(s.max - max) < 1e-9);
        QVERIFY(std::abs(s.mean - mean) < 1e-9);
        QVERIFY2(std::abs(s.deviation - deviation) < 1e-9,
                 qPrintable(QString::number(s.deviation, 'g', 17)));
    }

    // The tolerance reaches to both sides, so readings may spread over twice its value within the
    // span, which is counted back from the newest reading.
    void stable_data() {
        QTest::addColumn<QString>("temperatures");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("stable");
        QTest::newRow("flat for 30 s") << "0=25.0 10=25.0 20=25.0 30=25.0" << 0.1 << 30 << true;
        // The spread of 0.2 is just allowed. In doubles 25.1 - 24.9 comes out slightly above 0.2,
        // so a comparison without slack for rounding would fail this row.
        QTest::newRow("band edge met") << "0=24.9 10=25.1 20=25.0 30=24.9" << 0.1 << 30 << true;
        QTest::newRow("band exceeded") << "0=24.9 10=25.2 20=25.0 30=25.0" << 0.1 << 30 << false;
        QTest::newRow("watched for less than the span")
            << "0=25.0 10=25.0 29=25.0" << 0.1 << 30 << false;
        // The span runs from 10 s to 40 s and has no reading at its start; the earlier ones show
        // that the watch was long enough, while the 20.0 must not count.
        QTest::newRow("a step before the span")
            << "0=20.0 5=25.0 35=25.0 40=25.1" << 0.1 << 30 << true;
        QTest::newRow("a step inside the span")
            << "0=25.0 20=25.0 30=25.3 40=25.3" << 0.1 << 30 << false;
        // Each step of 0.07 is within the tolerance, but the whole spread of 0.21 is over 0.2, so
        // comparing neighbours alone would not do.
        QTest::newRow("drifting slowly")
            << "0=25.00 10=25.07 20=25.14 30=25.21" << 0.1 << 30 << false;
        QTest::newRow("wider tolerance") << "0=24.9 10=25.2 20=25.0 30=25.0" << 0.2 << 30 << true;
        QTest::newRow("shorter span") << "0=20.0 20=25.0 30=25.0" << 0.1 << 10 << true;
        QTest::newRow("nothing yet") << "" << 0.1 << 30 << false;
    }
    void stable() {
        QFETCH(QString, temperatures);
        QFETCH(double, tolerance);
        QFETCH(int, seconds);
        QFETCH(bool, stable);
        QCOMPARE(series(temperatures).Stable({tolerance, seconds * 1000}), stable);
    }

    // The values of one round of reads make one sample; a measurement that sample has already,
    // or a value after the join time, begins the next.
    void gathering() {
        TrendModel model;
        // Add returns true when the value begins a new sample and false when it joins the newest
        // one.
        QVERIFY(model.Add(Measure::Temperature, 25.1, 1000, 500));
        QVERIFY(!model.Add(Measure::ModuleTemperature, 30.2, 1040, 500));
        QVERIFY(!model.Add(Measure::Resistance, 109, 1080, 500));
        QVERIFY(model.Add(Measure::Temperature, 25.2, 2000, 500));
        // The newest sample has no module temperature yet, but 2600 is 600 ms after its start at
        // 2000, over the 500 allowed.
        QVERIFY(model.Add(Measure::ModuleTemperature, 30.3, 2600, 500)); // past the join time
        // The newest sample already holds this measurement, so another begins; it is stamped 2600,
        // not 2500, which keeps the times from running backwards.
        QVERIFY(model.Add(Measure::ModuleTemperature, 30.4, 2500,
                          500)); // earlier: counts as the newest's time
        const auto& s = model.Samples();
        QCOMPARE(s.size(), std::size_t(4));
        QCOMPARE(s[0].ms, 1000);
        QCOMPARE(*s[0].Value(Measure::Temperature), 25.1);
        QCOMPARE(*s[0].Value(Measure::ModuleTemperature), 30.2);
        QCOMPARE(*s[0].Value(Measure::Resistance), 109.0);
        QVERIFY(!s[1].Value(Measure::ModuleTemperature));
        QVERIFY(!s[2].Value(Measure::Temperature));
        QCOMPARE(s[3].ms, 2600);
    }

    void decimation_data() {
        QTest::addColumn<int>("columns");
        QTest::newRow("one column") << 1;
        QTest::newRow("uneven columns") << 7;
        QTest::newRow("a window's width") << 1200;
        // A column is then about 405 ms wide, so it holds one sample at most and many stay empty.
        QTest::newRow("more columns than samples") << 200000;
    }
    // A day at one sample a second, with noise, a spike and a gap, drawn into the columns: each
    // column gives exactly its extremes, in time order, and nothing else.
    void decimation() {
        QFETCH(int, columns);
        TrendModel model;
        // The fixed seed and the unsigned wrap-around give the same noise in every run.
        std::uint32_t noise = 12345;
        for (int i = 0; i < 86400; ++i) {
            noise = noise * 1103515245u + 12345u;
            Sample s;
            s.ms = 1'700'000'000'000 + std::int64_t(i) * 1000;
            // The samples from 40000 to 40100 are still appended, but without a temperature.
            if (i < 40000 || i > 40100) {
                const double spike = i == 50000 ? 900 : 0;
                s.values[0] = 20 + 5 * std::sin(i / 3000.0) + double(noise >> 24) / 256 + spike;
            }
            model.Append(s);
        }
        // The span leaves out the first hour and the last half hour, so samples outside it must be
        // ignored; the gap and the spike lie inside.
        const std::int64_t from = model.FirstMs() + 3'600'000;
        const std::int64_t to = model.LastMs() - 1'800'000;
        const std::vector<Point> points = model.Decimate(Measure::Temperature, from, to, columns);
        QVERIFY(points.size() <= std::size_t(2 * columns));

        const auto columnOf = [&](std::int64_t ms) {
            // The + 1 keeps the sample at the very end in the last column: with 7 columns it falls
            // in column 6, where dividing by to - from would give 7.
            return (ms - from) * columns / (to - from + 1);
        };
        std::map<std::int64_t, std::pair<double, double>> extremes; // by column, brute force
        for (const Sample& s : model.Samples()) {
            if (s.ms < from || s.ms > to || !s.values[0]) {
                continue;
            }
            // The first value in a column becomes both its lowest and its highest; later ones
            // widen the pair.
            auto [it, added] = extremes.try_emplace(columnOf(s.ms), *s.values[0], *s.values[0]);
            it->second = {std::min(it->second.first, *s.values[0]),
                          std::max(it->second.second, *s.values[0])};
        }
        std::map<std::int64_t, std::vector<double>> drawn;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Times must rise strictly, so a sample that is both the lowest and the highest of its
            // column may be given just once.
            QVERIFY(i == 0 || points[i - 1].ms < points[i].ms);
            drawn[columnOf(points[i].ms)].push_back(points[i].value);
        }
        // Equal sizes, with the at() below throwing for an unknown column, prove that the same
        // columns are filled on both sides and that empty ones draw nothing.
        QCOMPARE(drawn.size(), extremes.size());
        for (const auto& [column, values] : drawn) {
            const auto [low, high] = extremes.at(column);
            QVERIFY(values.size() <= 2);
            QCOMPARE(*std::min_element(values.begin(), values.end()), low);
            QCOMPARE(*std::max_element(values.begin(), values.end()), high);
        }
        if (columns > 1) {
            const double top =
                std::max_element(points.begin(), points.end(), [](const Point& a, const Point& b) {
                    return a.value < b.value;
                })->value;
            QVERIFY(top > 900); // the one-second spike survives any width
        }
    }
};

QTEST_GUILESS_MAIN(TestTrendModel)
#include "test_trend_model.moc"
