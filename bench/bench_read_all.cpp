// 读取全部 (F5) in the window on a real event loop and clock, against the simulated module on a
// paced line (tvk58-sim --line-time) at 9600: when the last answer is in, against the line's own
// time for the same frames (requests, answers, the module's latency, the silences between), and
// when the monitor has shown it all. Run with QT_QPA_PLATFORM=offscreen.
#include "bench_window.h"
#include "frm_main.h"
#include "message_box.h"
#include "modbus_master.h"
#include "sim_peers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace tvk58;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetMessageHook([](const MessageRecord& m) { std::fprintf(stderr, "box: %s\n", qPrintable(m.text)); });
    constexpr int kLatencyMs = 20;
    for (const bool advanced : {false, true}) {
        test::SimProcess sim;
        if (!sim.start({"--steady", "--line-time", "--latency", QString::number(kLatencyMs)})) {
            return 1;
        }
        auto w = bench::OpenedAt9600(sim.path());
        w->SetAdvanced(advanced);
        // A first read learns the line, as an engineer's first click does.
        w->RequestRead(module::kRegTemperature, RequestSource::Button);
        QElapsedTimer settle;
        settle.start();
        while ((w->QueuedRequests() > 0 || w->Exchange().Waiting() || w->Timer1()->isActive()) && settle.elapsed() < 5000) {
            app.processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        const int before = int(w->MonitorText().count("接收: "));
        QElapsedTimer clock;
        clock.start();
        w->ReadAll();
        const int reads = int(w->QueuedRequests()) + 1;
        qint64 lineDone = -1;
        while (clock.elapsed() < 20000) {
            app.processEvents(QEventLoop::WaitForMoreEvents, 1);
            if (lineDone < 0 && w->QueuedRequests() == 0 && !w->Exchange().Waiting()) {
                lineDone = clock.elapsed();
            }
            if (lineDone >= 0 && int(w->MonitorText().count("接收: ")) - before >= reads && !w->Timer1()->isActive()) {
                break;
            }
        }
        const qint64 shown = clock.elapsed();
        // The line's own time: each read's request and answer (7 bytes), the module's latency and
        // the 3.5-character silence before the next request.
        const LineTime time = LineTime::Of(9600);
        const double lineMs = reads * (time.Us(8 + 7) / 1000.0 + kLatencyMs + time.SilenceMs());
        std::printf("%s view: %d reads, last answer in after %lld ms, line time %.0f ms (%.2fx), all shown after %lld ms\n",
                    advanced ? "advanced" : "usual", reads, static_cast<long long>(lineDone), lineMs,
                    double(lineDone) / lineMs, static_cast<long long>(shown));
    }
    return 0;
}
