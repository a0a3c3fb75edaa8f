// The trend window 实时曲线 polling its three measurements through the main window, on a real event
// loop and clock, against the simulated module on a paced line (tvk58-sim --line-time) at 9600:
// for each interval, ~30 s of samples logged to CSV, then the mean and the worst interval between
// samples and the share of CSV rows with an empty cell. Run with QT_QPA_PLATFORM=offscreen;
// `bench_trend_poll SECONDS` runs each interval that long instead.
#include "file_dialog.h"
#include "bench_window.h"
#include "frm_main.h"
#include "frm_trend.h"
#include "message_box.h"
#include "modbus_master.h"
#include "settings.h"
#include "sim_peers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace tvk58;

namespace {

struct Figures {
    int samples = 0;
    double meanMs = 0;
    std::int64_t worstMs = 0; // the interval furthest from the one set
    std::int64_t worstTickMs = 0; // the same for the poll timer's ticks
    int rows = 0;
    int emptyRows = 0;
};

// Until every answer asked for is shown: none waits, the line has fallen silent after the last
// one and Timer1 has shown it.
void waitShown(QApplication& app, frmMain& w) {
    QElapsedTimer settle;
    settle.start();
    while ((w.QueuedRequests() > 0 || w.Exchange().Waiting() || !w.oComm().LineSilent() || w.Timer1()->isActive()) &&
           settle.elapsed() < 5000) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

Figures run(QApplication& app, double seconds, int runMs, const QString& csv) {
    test::SimProcess sim;
    if (!sim.start({"--steady", "--line-time", "--temperature", "31.7"})) {
        return {};
    }
    auto w = bench::OpenedAt9600(sim.path());
    // A first read learns the line, as an engineer's first click does.
    w->RequestRead(module::kRegTemperature, RequestSource::Button);
    waitShown(app, *w);

    // The window opens at the interval, as stored: its first round goes out as it is shown, the
    // next at its timer's ticks.
    SaveSetting("Config", "TrendInterval", QString::number(std::lround(seconds * 1000)));
    w->ShowTrend();
    frmTrend* t = w->TrendWindow();
    SetFileDialogHook([&](const FileRequest&) { return csv; });
    t->findChild<QPushButton*>("cmdCsv")->click();
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> ticks;
    QObject::connect(t->PollTimer(), &QTimer::timeout, [&] { ticks.push_back(clock.elapsed()); });
    while (clock.elapsed() < runMs) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    // The last round's values in, then the log stops with its last sample.
    t->PollTimer()->stop();
    waitShown(app, *w);
    t->findChild<QPushButton*>("cmdCsv")->click();

    Figures f;
    const auto& samples = t->Model().Samples();
    f.samples = int(samples.size());
    const std::int64_t intervalMs = std::lround(seconds * 1000);
    f.worstMs = intervalMs;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const std::int64_t gap = samples[i].ms - samples[i - 1].ms;
        if (std::abs(gap - intervalMs) > std::abs(f.worstMs - intervalMs)) {
            f.worstMs = gap;
        }
    }
    f.worstTickMs = intervalMs;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        const std::int64_t gap = ticks[i] - ticks[i - 1];
        if (std::abs(gap - intervalMs) > std::abs(f.worstTickMs - intervalMs)) {
            f.worstTickMs = gap;
        }
    }
    if (samples.size() > 1) {
        f.meanMs = double(samples.back().ms - samples.front().ms) / double(samples.size() - 1);
    }
    QFile file(csv);
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) { // the header first
            const QByteArray line = lines[i].trimmed();
            if (line.isEmpty()) {
                continue;
            }
            ++f.rows;
            const QList<QByteArray> cells = line.split(',');
            f.emptyRows += std::any_of(cells.begin(), cells.end(),
                                       [](const QByteArray& c) { return c.isEmpty() || c == "\"\""; }) ||
                           cells.size() < 4;
        }
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The window's settings go to Qt's test-mode store, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    SetMessageHook([](const MessageRecord& m) { std::fprintf(stderr, "box: %s\n", qPrintable(m.text)); });
    const int runMs = argc > 1 ? std::max(1, std::atoi(argv[1])) * 1000 : 30000;
    QTemporaryDir dir;
    bool met = true;
    for (const double seconds : {0.5, 1.0}) {
        const Figures f = run(app, seconds, runMs, dir.filePath("trend.csv"));
        const double set = seconds * 1000;
        const bool within = f.samples > 1 && std::abs(f.meanMs - set) <= 0.05 * set &&
                            std::abs(double(f.worstMs) - set) <= 0.05 * set && f.emptyRows == 0;
        met = met && within;
        std::printf("interval %.1f s, 3 values, %d s: %d samples, mean interval %.1f ms (%+.1f %%), worst %lld ms "
                    "(%+.1f %%), %d of %d CSV rows with an empty cell (%.1f %%), worst poll tick %lld ms: %s\n",
                    seconds, runMs / 1000, f.samples, f.meanMs, 100 * (f.meanMs - set) / set,
                    static_cast<long long>(f.worstMs), 100 * (double(f.worstMs) - set) / set, f.emptyRows, f.rows,
                    f.rows ? 100.0 * f.emptyRows / f.rows : 0.0, static_cast<long long>(f.worstTickMs), within ? "within 5 %" : "MISSED");
    }
    return met ? 0 : 1;
}
