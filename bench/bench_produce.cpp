// Production throughput on several ports at once: tvk58-cli produce with simulated modules on 1, 4
// and 8 ports, each unit calibrated (10 + 10 readings), in units per hour and against one port.
// Run by hand, never by CTest: `build/bench/bench_produce [UNITS_PER_PORT]`.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Figure {
    int units = 0;
    double seconds = 0;
    bool ok = false;
    // Ten units in 50 s give 10 / 50 * 3600 = 720 per hour; a zero time yields 0 instead of a
    // division by zero.
    double perHour() const { return seconds > 0 ? units / seconds * 3600 : 0; }
};

Figure produceOn(int ports, int unitsPerPort) {
    QTemporaryDir dir;
    // The fixed English output matters: the summary line is matched as text below.
    QStringList args{"produce", "--simulate-units", QString::number(unitsPerPort), "--log", dir.filePath("line.csv"),
                     "--reference-temperature", "23.5", "--lang", "en"};
    for (int port = 1; port <= ports; ++port) {
        args << "--port" << QString::number(port);
    }
    QProcess produce;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces any port mapping inherited from the caller's shell, for the child process only.
    env.insert("TVK58_PORTS", "");
    produce.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    produce.start(TVK58_CLI, args);
    // Waits up to ten minutes; a timeout returns false, which leaves the figure not ok.
    const bool finished = produce.waitForFinished(600000);
    Figure figure;
    // Wall time of the whole process, so start-up and shutdown count too and weigh more when units
    // are few.
    figure.seconds = double(t.nsecsElapsed()) / 1e9;
    figure.units = ports * unitsPerPort;
    // Both %1 markers take the same number: 4 ports with 10 units each expect "40 modules: 40
    // PASS, 0 FAIL".
    const QString wanted = QStringLiteral("%1 modules: %1 PASS, 0 FAIL").arg(figure.units);
    figure.ok = finished && produce.exitCode() == 0 && QString::fromUtf8(produce.readAllStandardOutput()).contains(wanted);
    return figure;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int unitsPerPort = argc > 1 ? QString(argv[1]).toInt() : 10;
    // Measured once, then used both as the first row and as the baseline for every ratio.
    const Figure one = produceOn(1, unitsPerPort);
    for (const int ports : {1, 4, 8}) {
        const Figure figure = ports == 1 ? one : produceOn(ports, unitsPerPort);
        const double ratio = one.perHour() > 0 ? figure.perHour() / one.perHour() : 0;
        std::printf("%d port%s, %d units, calibrated: %6.1f s, %7.0f units/h, %.2f x one port (at least %.1f)%s\n", ports,
                    ports == 1 ? " " : "s", figure.units, figure.seconds, figure.perHour(), ratio, 0.8 * ports,
                    figure.ok ? "" : "  FAILED: not every unit passed");
    }
    return 0;
}
