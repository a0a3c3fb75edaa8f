// Figures for tvk58-cli against the simulated module on pseudo-terminals: read --all in one
// process against its budget, one read in the CLI's master beside a libmodbus master on the same
// simulator, find on the eighth port, and production time per unit. Run by hand, never by CTest.
#include "commands.h"
#include "find_probe.h"
#include "fields.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <modbus.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tvk58;
using namespace tvk58::cli;

namespace {

constexpr int kLatencyMs = 20;

class Sim {
public:
    explicit Sim(const QStringList& args) {
        m_p.start(TVK58_SIM, args);
        m_p.waitForStarted();
        while (!m_p.canReadLine() && m_p.waitForReadyRead(5000)) {
        }
        m_path = QString::fromLocal8Bit(m_p.readLine()).trimmed();
    }
    ~Sim() {
        m_p.terminate();
        m_p.waitForFinished(3000);
    }
    QString path() const { return m_path; }

private:
    QProcess m_p;
    QString m_path;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::shared_ptr<QtSerialLayer> layerFor(const QString& device, int port = 1) {
    PortMap map;
    map.Set(port, device.toStdString());
    return std::make_shared<QtSerialLayer>(map);
}

void readAll(int baud) {
    Sim sim({"--latency", QString::number(kLatencyMs), "--baud", QString::number(baud)});
    Session session(layerFor(sim.path()), Line{1, baud, 0, 1}, 0, 500);
    session.Open();
    const auto rows = ReadableFields();
    QElapsedTimer t;
    t.start();
    int failed = 0;
    for (const auto* row : rows) {
        FieldValue value;
        failed += session.Read(*row, value).ok() ? 0 : 1;
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double budget = 1.2 * double(rows.size()) * kLatencyMs;
    std::printf("read --all at %6d bit/s, %zu registers, in one process: %7.1f ms (budget 1.2 x %zu x %d ms = %.0f ms) %s%s\n",
                baud, rows.size(), ms, rows.size(), kLatencyMs, budget, ms <= budget ? "within" : "OVER",
                failed ? " (reads failed)" : "");
}

void sideBySide() {
    Sim sim({"--latency", QString::number(kLatencyMs)});
    const auto& temperature = *regs::FindRegister(module::kRegTemperature);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < 3; ++round) {
        {
            Master master(layerFor(sim.path()));
            master.Open(Line{1, 9600, 0, 1});
            for (int i = 0; i < 30; ++i) {
                QElapsedTimer t;
                t.start();
                const Exchange e = master.ReadRegister(1, temperature, 500);
                ours.push_back(double(t.nsecsElapsed()) / 1e6);
                if (e.status != Status::Ok) {
                    std::printf("  our read failed\n");
                }
            }
        }
        modbus_t* ctx = modbus_new_rtu(sim.path().toLocal8Bit().constData(), 9600, 'N', 8, 1);
        modbus_set_slave(ctx, 1);
        modbus_connect(ctx);
        for (int i = 0; i < 30; ++i) {
            std::uint16_t value = 0;
            QElapsedTimer t;
            t.start();
            const int rc = modbus_read_registers(ctx, 0, 1, &value);
            theirs.push_back(double(t.nsecsElapsed()) / 1e6);
            if (rc != 1) {
                std::printf("  libmodbus read failed\n");
            }
        }
        modbus_close(ctx);
        modbus_free(ctx);
    }
    const double a = median(ours);
    const double b = median(theirs);
    std::printf("one read of 0x0000 at 9600, median of %zu: tvk58-cli master %.2f ms, libmodbus %.2f ms, ratio %.2f (limit 2)\n",
                ours.size(), a, b, a / b);
}

void findOnTheEighthPort() {
    Sim sim({"--latency", QString::number(kLatencyMs), "--baud", "115200", "--stop", "2"});
    QTemporaryDir dir;
    PortMap map;
    for (int n = 1; n <= 7; ++n) {
        map.Set(n, dir.filePath(QString("absent%1").arg(n)).toStdString());
    }
    map.Set(8, sim.path().toStdString());
    auto layer = std::make_shared<QtSerialLayer>(map);
    FindOptions options;
    options.ports = {1, 2, 3, 4, 5, 6, 7, 8};
    options.latencyMs = kLatencyMs;
    Output out(true);
    QElapsedTimer t;
    t.start();
    const Result r = RunFind(layer, options, out);
    std::printf("find, module at 115200 8N2 on COM8 of 8, --latency %d: %s in %.0f ms\n", kLatencyMs,
                r.ok() ? "found" : "NOT found", double(t.nsecsElapsed()) / 1e6);

    // A port where nothing answers: the whole sweep of one port.
    Sim silent({"--silent"});
    options.ports = {1};
    t.restart();
    Output quiet(true);
    RunFind(layerFor(silent.path()), options, quiet);
    std::printf("find, full sweep of one silent port (%zu speeds x 3 parities x 2 stop bits), --latency %d: %.0f ms\n",
                FindSpeeds().size(), kLatencyMs, double(t.nsecsElapsed()) / 1e6);
}

void producePerUnit(const QStringList& extra, const char* what) {
    QTemporaryDir dir;
    const QString golden = dir.filePath("golden.json");
    {
        Sim sim({});
        QProcess dump;
        dump.start(TVK58_CLI, {"dump", golden, "--device", sim.path()});
        dump.waitForFinished();
    }
    constexpr int kUnits = 3;
    QElapsedTimer t;
    t.start();
    QProcess produce;
    produce.start(TVK58_CLI, QStringList{"produce", "--simulate-units", QString::number(kUnits), "--profile", golden,
                                         "--log", dir.filePath("line.csv"), "--lang", "en"} + extra);
    produce.waitForFinished(120000);
    const QStringList lines = QString::fromUtf8(produce.readAllStandardOutput()).split('\n');
    std::printf("produce --simulate-units %d %s: %.0f ms per unit (%s)\n", kUnits, what,
                double(t.nsecsElapsed()) / 1e6 / kUnits, qPrintable(lines.filter("modules:").value(0)));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    readAll(9600);
    readAll(115200);
    sideBySide();
    findOnTheEighthPort();
    producePerUnit({}, "(golden profile, no calibration)");
    producePerUnit({"--reference-temperature", "23.5"}, "(golden profile, calibration with 10 + 10 samples)");
    return 0;
}
