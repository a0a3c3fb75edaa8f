// Appends 300,000 frame lines to the monitor, as hours of polling would, and prints the time and
// the peak memory after every 10,000 lines. The monitor keeps its default
// newest 100,000 lines; with --log FILE it also appends every line to FILE.
// Run with QT_QPA_PLATFORM=offscreen.
#include "monitor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QPlainTextEdit view;
    view.resize(670, 107);
    view.setReadOnly(true);
    view.show();
    tvk58::Monitor monitor(&view);
    const QStringList args = app.arguments();
    const qsizetype log = args.indexOf(QStringLiteral("--log"));
    if (log > 0 && log + 1 < args.size() && !monitor.StartLog(args[log + 1])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[log + 1]));
        return 1;
    }
    monitor.SetText(QStringLiteral("本软件不支持43000波特率\r\n自动查找功能只能接一个设备\r\n"));

    constexpr int kLines = 300000;
    constexpr int kBatch = 10000;
    const QString sent = QStringLiteral("发送: \r\n01 03 00 00 00 01 84 0A");
    const QString received = QStringLiteral("接收: \r\n01 03 02 00 EB F8 0B");
    QElapsedTimer total;
    total.start();
    QElapsedTimer batch;
    batch.start();
    // Each append is one frame: its header and its bytes, two lines of the monitor.
    for (int i = 1; i <= kLines / 2; ++i) {
        monitor.Append(i % 2 ? sent : received);
        if ((2 * i) % kBatch == 0) {
            app.processEvents();
            const qint64 ms = batch.restart();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("lines %6d-%6d: %5lld ms per 10,000 lines, peak memory so far %ld MiB\n", 2 * i - kBatch + 1,
                        2 * i, ms, usage.ru_maxrss / 1024);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("total %lld ms for %d lines; %llu lines removed, text %lld characters; peak memory %ld MiB\n",
                total.elapsed(), kLines, static_cast<unsigned long long>(monitor.RemovedLines()),
                static_cast<long long>(monitor.Text().size()), usage.ru_maxrss / 1024);
    return 0;
}
