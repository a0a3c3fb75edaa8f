// Benchmark, not a test: the window's 自动查找 over COM1-COM16 with the simulated module on a paced
// line (tvk58-sim --line-time) at 9600 bit/s on COM1, the other fifteen numbers mapped to nothing.
// The wall time from the click to "检测完成!", on the real event loop and pseudo-terminal; prints
// each run, then the fastest, the median and the slowest. Run with QT_QPA_PLATFORM=offscreen.
//   usage: bench_autofind [RUNS]   (5 runs by default)
#include "frm_main.h"
#include "message_box.h"
#include "sim_peers.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tvk58;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // the user's stored settings stay untouched
    SetMessageHook([](const MessageRecord&) {});
    const int runs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 5;
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        test::SimProcess sim;
        if (!sim.start({"--baud", "9600", "--line-time"})) {
            std::fprintf(stderr, "bench_autofind: the simulator did not start\n");
            return 2;
        }
        qputenv("TVK58_PORTS", QString("1=%1").arg(sim.path()).toLocal8Bit());
        frmMain w;
        auto* command1 = w.findChild<QPushButton*>("Command1");
        QElapsedTimer elapsed;
        elapsed.start();
        command1->click();
        while (!w.MonitorText().endsWith(QStringLiteral("检测完成!\r\n")) && elapsed.elapsed() < 60000) {
            app.processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        const qint64 ms = elapsed.elapsed();
        times.push_back(ms);
        std::printf("run %d: %lld ms, found %s at %s\n", i + 1, static_cast<long long>(ms),
                    qPrintable(w.findChild<QComboBox*>("ComboPort")->currentText()),
                    qPrintable(w.findChild<QComboBox*>("Combt")->currentText()));
    }
    std::sort(times.begin(), times.end());
    std::printf("auto-find, module on COM1 at 9600 (--line-time): %d runs, fastest %lld ms, median %lld ms, "
                "slowest %lld ms\n",
                runs, static_cast<long long>(times.front()), static_cast<long long>(times[times.size() / 2]),
                static_cast<long long>(times.back()));
    return 0;
}
