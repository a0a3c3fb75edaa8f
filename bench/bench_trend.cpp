// The trend window holding a day at one sample a second (86,400 samples of the three
// measurements): the memory the history takes, and the time of a redraw of the whole day and of
// the last 10 minutes, each thinned to the chart's pixel columns and painted; then the live case,
// one more sample and its redraw. Run with QT_QPA_PLATFORM=offscreen.
#include "frm_main.h"
#include "frm_trend.h"
#include "message_box.h"
#include "qt_serial_layer.h"
#include "resident_memory.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

volatile std::size_t sink = 0; // keeps the measured work from being optimised away

struct Timing {
    double mean = 0;
    double max = 0;
};

// Redraws (thinning, statistics, series) and paints the chart `times` times.
Timing redraws(tvk58::frmTrend& trend, QApplication& app, int times) {
    Timing t;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        trend.Redraw();
        trend.ChartView()->viewport()->repaint();
        app.processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        t.mean += ms / times;
        t.max = std::max(t.max, ms);
    }
    return t;
}

int points(tvk58::frmTrend& trend) {
    int n = 0;
    for (auto* s : trend.ChartView()->chart()->series()) {
        n += int(static_cast<QLineSeries*>(s)->count());
    }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tvk58::SetMessageHook([](const tvk58::MessageRecord&) {}); // no ports here: no box either
    tvk58::frmMain main(std::make_shared<tvk58::QtSerialLayer>(tvk58::PortMap{}));
    main.ShowTrend();
    tvk58::frmTrend& trend = *main.TrendWindow();
    trend.PollTimer()->stop();
    trend.resize(1280, 800);
    app.processEvents();

    constexpr int kSamples = 86400;
    const long before = tvk58::test::residentKiB();
    std::uint32_t noise = 1;
    const std::int64_t start = 1'798'000'000'000;
    for (int i = 0; i < kSamples; ++i) {
        noise = noise * 1103515245u + 12345u;
        tvk58::trend::Sample s;
        s.ms = start + std::int64_t(i) * 1000;
        const double t = 23.5 + 3 * std::sin(i / 7200.0) + double(noise >> 28) / 10;
        s.values = {std::round(t * 10) / 10, std::round((t + 1.2) * 10) / 10,
                    std::round(1000 + t * 3.9)};
        trend.Model().Append(s);
    }
    const long filled = tvk58::test::residentKiB();

    auto* span = trend.findChild<QComboBox*>("TrendSpan");
    span->setCurrentIndex(0);
    const Timing day = redraws(trend, app, 50);
    const int dayPoints = points(trend);
    span->setCurrentIndex(2);
    const Timing tenMinutes = redraws(trend, app, 50);
    const int tenMinutePoints = points(trend);
    span->setCurrentIndex(0);

    // The live case: a sample comes and the whole day is drawn again.
    Timing live;
    for (int i = 0; i < 50; ++i) {
        tvk58::trend::Sample s = trend.Model().Samples().back();
        s.ms += 1000;
        trend.Model().Append(s);
        const Timing one = redraws(trend, app, 1);
        live.mean += one.mean / 50;
        live.max = std::max(live.max, one.max);
    }
    const long after = tvk58::test::residentKiB();

    // Of that, what the model takes: the thinning of the day for three series and its statistics.
    Timing model;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer clock;
        clock.start();
        const auto& m = trend.Model();
        std::size_t kept = 0;
        for (auto measure :
             {tvk58::trend::Measure::Temperature, tvk58::trend::Measure::ModuleTemperature,
              tvk58::trend::Measure::Resistance}) {
            kept += m.Decimate(measure, m.FirstMs(), m.LastMs(), 1100).size();
            kept += m.Stats(measure, m.FirstMs(), m.LastMs()).count;
        }
        sink = kept;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        model.mean += ms / 50;
        model.max = std::max(model.max, ms);
    }

    std::printf("samples: %d (%zu bytes each)\n", kSamples, sizeof(tvk58::trend::Sample));
    std::printf(
        "memory: %ld KiB before, %ld KiB with the samples (+%ld KiB), %ld KiB after the redraws\n",
        before, filled, filled - before, after);
    std::printf("redraw, whole day:       mean %.2f ms, max %.2f ms, %d points drawn\n", day.mean,
                day.max, dayPoints);
    std::printf("redraw, last 10 minutes: mean %.2f ms, max %.2f ms, %d points drawn\n",
                tenMinutes.mean, tenMinutes.max, tenMinutePoints);
    std::printf("one more sample and redraw of the day: mean %.2f ms, max %.2f ms\n", live.mean,
                live.max);
    // For comparison: every sample handed to the chart, as without thinning.
    const auto series = trend.ChartView()->chart()->series();
    for (std::size_t m = 0; m < tvk58::trend::kMeasures; ++m) {
        QList<QPointF> all;
        for (const auto& s : trend.Model().Samples()) {
            all.append(QPointF(double(s.ms), *s.values[m]));
        }
        static_cast<QLineSeries*>(series[qsizetype(m)])->replace(all);
    }
    QElapsedTimer unthinned;
    unthinned.start();
    trend.ChartView()->viewport()->repaint();
    app.processEvents();
    std::printf("for comparison, all %d x 3 samples painted unthinned: %.2f ms\n",
                int(trend.Model().Samples().size()), double(unthinned.nsecsElapsed()) / 1e6);
    std::printf("the model alone (thinning and statistics of the day): mean %.2f ms, max %.2f ms\n",
                model.mean, model.max);
    return 0;
}
