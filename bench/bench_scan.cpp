// Benchmark, not a test: the wall time of a whole search until it finds the simulated module, on
// a real pseudo-terminal and the real event loop. Prints one line per case: the port and speed of
// the module, the find, and the fastest and slowest of the runs.
//   usage: bench_scan [RUNS]   (3 runs a case by default)
#include "cautocomm.h"
#include "qt_serial_layer.h"
#include "sim_peers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace tvk58;

namespace {

struct Result {
    qint64 ms = 0;
    std::int32_t port = 0;
    std::int32_t baud = 0;
};

Result scanOnce(int port, int baud) {
    test::SimProcess sim;
    if (!sim.start({"--baud", QString::number(baud)})) {
        std::fprintf(stderr, "bench_scan: the simulator did not start\n");
        return {};
    }
    PortMap map;
    map.Set(port, sim.path().toStdString());
    auto layer = std::make_shared<QtSerialLayer>(map);
    cComm comm(layer);
    QTimer poll;
    QTimer timer1;
    comm.InitObject(&poll);
    // The owner's tick handler, first, as the window's.
    QObject::connect(&timer1, &QTimer::timeout, &timer1, [&] { timer1.stop(); }, Qt::DirectConnection);
    cAutoComm scanner;
    scanner.InitComm(&comm, &timer1, *BuildRequestFrame("00 03 00 00 00 05"));
    Result r;
    QObject::connect(&scanner, &cAutoComm::RecvData, [&](Bytes&, bool&) {
        r.port = scanner.ComPort();
        r.baud = scanner.Baudrate();
    });
    QEventLoop loop;
    QObject::connect(&scanner, &cAutoComm::AllOK, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QElapsedTimer elapsed;
    elapsed.start();
    scanner.StartAutoDetect();
    loop.exec();
    r.ms = elapsed.elapsed();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 3;
    const struct {
        int port;
        int baud;
    } cases[] = {{1, 9600}, {8, 115200}};
    for (const auto& c : cases) {
        qint64 fastest = -1;
        qint64 slowest = 0;
        Result last;
        for (int i = 0; i < runs; ++i) {
            last = scanOnce(c.port, c.baud);
            fastest = fastest < 0 ? last.ms : std::min(fastest, last.ms);
            slowest = std::max(slowest, last.ms);
        }
        std::printf("module on COM%d at %d: found COM%d at %d; %d runs, %lld-%lld ms\n", c.port, c.baud, last.port,
                    last.baud, runs, static_cast<long long>(fastest), static_cast<long long>(slowest));
    }
    return 0;
}
