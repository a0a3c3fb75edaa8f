// Figures for tvk58-cli against the simulated module on pseudo-terminals: read --all in one
// process, in blocks and field by field, against what the line allows; one read in the CLI's
// master beside a libmodbus master on the same simulator; find over silent ports and the module's;
// and production time per unit. Run by hand, never by CTest.
#include "commands.h"
#include "fields.h"
#include "profile.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <modbus.h>

#include <algorithm>
#include <memory>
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

// What a line cannot beat for these reads at this setting: each request (8 characters) and its
// answer (5 + 2 per register), the silence that ends each of the two frames (3.5 characters, 1.75 ms
// above 19200 bit/s; the module's answer is a frame too, and the next request may not begin before
// the silence after it), and the module's latency.
double physicalLimitMs(const std::vector<ReadBlock>& reads, const Line& line, int latencyMs = kLatencyMs) {
    const double charMs = Master::BitsPerChar(line) * 1000.0 / line.baud;
    const double silenceMs = line.baud > 19200 ? 1.75 : 3.5 * charMs;
    double ms = 0;
    for (const ReadBlock& block : reads) {
        ms += (8 + 5 + 2 * block.count) * charMs + 2 * silenceMs + latencyMs;
    }
    return ms;
}

// read --all (its block reads) and the same fields read one by one, against the simulator with or
// without the line's character time.
void readAll(int baud, bool lineTime) {
    QStringList args{"--latency", QString::number(kLatencyMs), "--baud", QString::number(baud), "--steady"};
    if (lineTime) {
        args << "--line-time";
    }
    Sim sim(args);
    const Line line{1, baud, 0, 1};
    Session session(layerFor(sim.path()), line, 1, 500);
    session.Open();
    const auto rows = ReadableFields();
    std::vector<std::uint16_t> regs;
    std::vector<ReadBlock> singles;
    for (const auto* row : rows) {
        regs.push_back(row->reg);
        singles.push_back(rtu::UnambiguousRead(row->reg));
    }
    const std::vector<ReadBlock> blocks = rtu::PlanReads(regs);

    QElapsedTimer t;
    t.start();
    int failed = 0;
    for (const auto& read : session.ReadMany(rows)) {
        failed += read.result.ok() ? 0 : 1;
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    for (const auto* row : rows) {
        FieldValue value;
        failed += session.Read(*row, value).ok() ? 0 : 1;
    }
    const double oneByOne = double(t.nsecsElapsed()) / 1e6;
    const char* how = lineTime ? "--line-time" : "no line time";
    // Without the line time the pseudo-terminal is faster than any line: the limit is then what a
    // real line would need.
    const char* limit = lineTime ? "physical limit" : "a real line needs";
    std::printf("read --all at %6d bit/s (%s), %zu fields: %zu block reads %7.1f ms, %s %6.1f ms; "
                "%zu single reads %7.1f ms, %s %6.1f ms%s\n",
                baud, how, rows.size(), blocks.size(), ms, limit, physicalLimitMs(blocks, line), singles.size(),
                oneByOne, limit, physicalLimitMs(singles, line), failed ? " (reads failed)" : "");
    if (!lineTime && baud == 9600) {
        constexpr double kGoal = 0.4 * 522;
        std::printf("  goal: read --all <= 0.4 x 522 ms = %.0f ms: %s\n", kGoal, ms <= kGoal ? "met" : "MISSED");
    }
}

// read --all and dump against the paced simulator (--line-time) at this speed: the reads each
// makes, in one process, against their line time (physicalLimitMs: every request and answer
// character, the silence that ends each frame, the module's latency), median of rounds; and the
// whole command as a process (start, open, reads, close). Goal at 9600: within 1.05x the line time.
void lineTimeGoal(int baud, int latencyMs) {
    Sim sim({"--latency", QString::number(latencyMs), "--baud", QString::number(baud), "--steady", "--line-time"});
    const Line line{1, baud, 0, 1};
    auto session = std::make_unique<Session>(layerFor(sim.path()), line, 1, 500);
    session->Open();
    std::vector<std::uint16_t> all;
    for (const auto* row : ReadableFields()) {
        all.push_back(row->reg);
    }
    std::vector<std::uint16_t> profile{module::kRegId};
    for (const auto* row : SettingFields()) {
        profile.push_back(row->reg);
    }
    const long cost = rtu::RequestCostChars(Master::TimeOf(line));
    const auto limit = [&](const std::vector<std::uint16_t>& regs) {
        // After the first round the session knows automatic sending is off, and plans so.
        return physicalLimitMs(rtu::PlanReads(regs, rtu::ReadShapes{true, false}, cost), line, latencyMs);
    };
    std::vector<double> readAllMs;
    std::vector<double> dumpMs;
    int failed = 0;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer t;
        t.start();
        for (const auto& read : session->ReadMany(ReadableFields())) {
            failed += read.result.ok() ? 0 : 1;
        }
        readAllMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        Profile p;
        failed += ReadProfile(*session, p).ok() ? 0 : 1;
        dumpMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    session.reset(); // the device is let go for the processes
    const auto process = [&](const QStringList& args) {
        std::vector<double> ms;
        for (int round = 0; round < 5; ++round) {
            QProcess p;
            QElapsedTimer t;
            t.start();
            p.start(TVK58_CLI, QStringList{"--device", sim.path(), "--baud", QString::number(baud)} + args);
            p.waitForFinished(30000);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            failed += p.exitCode() == 0 ? 0 : 1;
        }
        return median(ms);
    };
    QTemporaryDir dir;
    const double readAllProcess = process({"read", "--all"});
    const double dumpProcess = process({"dump", dir.filePath("golden.json")});
    const double a = median(readAllMs);
    const double d = median(dumpMs);
    const double la = limit(all);
    const double ld = limit(profile);
    std::printf("--line-time at %6d bit/s, --latency %d: read --all %zu reads %.1f ms, line time %.1f ms (%.3fx); "
                "dump %zu reads %.1f ms, line time %.1f ms (%.3fx); as processes: read --all %.0f ms, dump %.0f ms%s\n",
                baud, latencyMs, rtu::PlanReads(all, rtu::ReadShapes{true, false}, cost).size(), a, la, a / la,
                rtu::PlanReads(profile, rtu::ReadShapes{true, false}, cost).size(), d, ld, d / ld,
                readAllProcess, dumpProcess, failed ? " (reads failed)" : "");
    if (baud == 9600) {
        std::printf("  goal: read --all and dump <= 1.05x their line time: %s\n",
                    a <= 1.05 * la && d <= 1.05 * ld ? "met" : "MISSED");
    }
}

void sideBySide(bool lineTime) {
    Sim sim(lineTime ? QStringList{"--latency", QString::number(kLatencyMs), "--line-time"}
                     : QStringList{"--latency", QString::number(kLatencyMs)});
    const ReadBlock temperature = rtu::UnambiguousRead(module::kRegTemperature);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < 3; ++round) {
        {
            Master master(layerFor(sim.path()));
            master.Open(Line{1, 9600, 0, 1});
            for (int i = 0; i < 30; ++i) {
                QElapsedTimer t;
                t.start();
                const Exchange e = master.ReadBlockOf(1, temperature, 500);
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
    // Ours reads 0x0000 with 0x0001 (no automatic frame has that shape), libmodbus 0x0000 alone.
    const Line line{1, 9600, 0, 1};
    std::printf("one read of 0x0000 at 9600 (%s), median of %zu: tvk58-cli master %.2f ms (physical limit %.1f ms), "
                "libmodbus %.2f ms (physical limit %.1f ms), ratio %.2f (limit 2)\n",
                lineTime ? "--line-time" : "no line time", ours.size(), a,
                physicalLimitMs({rtu::UnambiguousRead(module::kRegTemperature)}, line), b,
                physicalLimitMs({ReadBlock{0, 1}}, line), a / b);
}

// find over ports, each a simulator (silent ones and the module's), the module on the last.
double findMs(int silentPorts, int moduleBaud, bool lineTime = false) {
    std::vector<std::unique_ptr<Sim>> sims;
    PortMap map;
    FindOptions options;
    for (int n = 1; n <= silentPorts + 1; ++n) {
        const bool module = n == silentPorts + 1;
        QStringList args = module ? QStringList{"--latency", QString::number(kLatencyMs), "--baud", QString::number(moduleBaud)}
                                  : QStringList{"--silent"};
        if (lineTime) {
            args << "--line-time";
        }
        sims.push_back(std::make_unique<Sim>(args));
        map.Set(n, sims.back()->path().toStdString());
        options.ports.push_back(n);
    }
    options.latencyMs = kLatencyMs;
    Output out(true, true); // the document only: no progress among the figures
    QElapsedTimer t;
    t.start();
    const Result r = RunFind(std::make_shared<QtSerialLayer>(map), options, out);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!r.ok()) {
        std::printf("  find: NOT found\n");
    }
    return ms;
}

double silentSweepMs(bool lineTime);

void findFigures() {
    const double eighth = findMs(7, 9600);
    std::printf("find, 7 silent ports and the module at 9600 on the eighth, --latency %d: %.0f ms "
                "(goal <= 0.2 x 113.5 s = 22.7 s: %s)\n",
                kLatencyMs, eighth, eighth <= 22700 ? "met" : "MISSED");
    const double one = findMs(0, 57600);
    std::printf("find, the module at 57600 on one port, --latency %d: %.0f ms (goal <= 0.25 x 15.6 s = 3.9 s: %s)\n",
                kLatencyMs, one, one <= 3900 ? "met" : "MISSED");
    std::printf("the same with --line-time: module at 9600 on the eighth %.0f ms, at 57600 on one port %.0f ms\n",
                findMs(7, 9600, true), findMs(0, 57600, true));

    std::printf("find, full sweep of one silent port (every speed x 3 parities x 2 stop bits), --latency %d: %.0f ms\n",
                kLatencyMs, silentSweepMs(false));
}

void producePerUnit(const QStringList& extra, const char* what, bool lineTime = false) {
    QTemporaryDir dir;
    if (lineTime) {
        // The units produce starts are the paced simulator: a wrapper that adds --line-time.
        const QString wrapper = dir.filePath("tvk58-sim-line-time");
        QFile script(wrapper);
        script.open(QIODevice::WriteOnly);
        script.write(QByteArray("#!/bin/sh\nexec '") + TVK58_SIM + "' --line-time \"$@\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        qputenv("TVK58_SIM", wrapper.toLocal8Bit());
    }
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
    std::printf("produce --simulate-units %d %s%s: %.0f ms per unit (%s)\n", kUnits, what,
                lineTime ? " with --line-time" : "", double(t.nsecsElapsed()) / 1e6 / kUnits,
                qPrintable(lines.filter("modules:").value(0)));
    if (lineTime) {
        qunsetenv("TVK58_SIM");
    }
}

// A port where nothing answers: the whole sweep of one port, in ms.
double silentSweepMs(bool lineTime) {
    Sim silent(lineTime ? QStringList{"--silent", "--line-time"} : QStringList{"--silent"});
    FindOptions options;
    options.ports = {1};
    options.latencyMs = kLatencyMs;
    Output quiet(true, true);
    QElapsedTimer t;
    t.start();
    RunFind(layerFor(silent.path()), options, quiet);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // --line-time: only the line-time goals of read --all and dump.
    if (argc > 1 && QByteArray(argv[1]) == "--line-time") {
        for (const int latency : {1, kLatencyMs}) {
            lineTimeGoal(9600, latency);
            lineTimeGoal(115200, latency);
        }
        producePerUnit({}, "(golden profile, no calibration)", true);
        producePerUnit({"--reference-temperature", "23.5"}, "(golden profile, calibration with 10 + 10 samples)", true);
        std::printf("find, full sweep of one silent port with --line-time, --latency %d: %.0f ms\n", kLatencyMs,
                    silentSweepMs(true));
        return 0;
    }
    readAll(9600, false);
    readAll(115200, false);
    readAll(9600, true);
    readAll(115200, true);
    for (const int latency : {1, kLatencyMs}) {
        lineTimeGoal(9600, latency);
        lineTimeGoal(115200, latency);
    }
    sideBySide(false);
    sideBySide(true);
    findFigures();
    producePerUnit({}, "(golden profile, no calibration)");
    producePerUnit({"--reference-temperature", "23.5"}, "(golden profile, calibration with 10 + 10 samples)");
    return 0;
}
