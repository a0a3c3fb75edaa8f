// tvk58-cli: the module from scripts. Parses the command line, opens the line the options name and
// runs one command; the exit code tells a script what happened.
#include "commands.h"
#include "find_stations.h"
#include "global.h"
#include "help.h"
#include "messages.h"
#include "output.h"
#include "produce.h"
#include "report.h"
#include "stop_signal.h"
#include "tvk58_version.h"
#include "user_locale.h"
#include "watch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace tvk58;
using namespace tvk58::cli;

namespace {

struct Options {
    QCommandLineOption port{"port", Tr(msg::kOptPort), "COMn"};
    QCommandLineOption device{"device", Tr(msg::kOptDevice), "PATH"};
    QCommandLineOption baud{"baud", Tr(msg::kOptBaud), "B", "9600"};
    QCommandLineOption parity{"parity", Tr(msg::kOptParity), "none|odd|even", "none"};
    QCommandLineOption stop{"stop", Tr(msg::kOptStop), "1|2", "1"};
    QCommandLineOption station{"station", Tr(msg::kOptStation), "N", "0"};
    QCommandLineOption timeout{"timeout", Tr(msg::kOptTimeout), "MS", "500"};
    QCommandLineOption echo{"echo", Tr(msg::kOptEcho), "auto|on|off", "auto"};
    QCommandLineOption json{"json", Tr(msg::kOptJson)};
    QCommandLineOption trace{"trace", Tr(msg::kOptTrace)};
    QCommandLineOption stats{"stats", Tr(msg::kOptStats)};
    QCommandLineOption lang{"lang", Tr(msg::kOptLang), "zh|en", LocaleIsChinese() ? "zh" : "en"};
    QCommandLineOption quiet{"quiet", Tr(msg::kOptQuiet)};
    QCommandLineOption help{{"h", "help"}, Tr(msg::kOptHelp)};
    QCommandLineOption version{{"v", "version"}, Tr(msg::kOptVersion)};
    // The manual page, made by the build from the same texts as the help.
    QCommandLineOption man = hidden(QCommandLineOption("man"));

    static QCommandLineOption hidden(QCommandLineOption option) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        return option;
    }
    QList<QCommandLineOption> common() const {
        return {port, device, baud,  parity, stop, station, timeout, echo,
                json, quiet,  trace, stats, lang, help,    version};
    }
};

// The language is known before any text is made, so the help is in it too: the first --lang.
QString languageAsked(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--lang" && i + 1 < args.size()) {
            return args[i + 1];
        }
        if (args[i].startsWith("--lang=")) {
            return args[i].mid(7);
        }
    }
    return LocaleIsChinese() ? QStringLiteral("zh") : QStringLiteral("en");
}

// The speeds the serial port can be set to, for the refusal of another.
QString speedsTaken() {
    Global::InitPortTables();
    QStringList speeds;
    for (int code = 0; code < Global::kSpeedCount; ++code) {
        if (const int baud = Global::BaudOfCode(code); baud > 0) {
            speeds << QString::number(baud);
        }
    }
    return speeds.join(", ");
}

std::optional<int> parityOf(const QString& text) {
    const QString t = text.toLower();
    if (t == "none" || t == "n") {
        return 0;
    }
    if (t == "odd" || t == "o") {
        return 1;
    }
    if (t == "even" || t == "e") {
        return 2;
    }
    return std::nullopt;
}

Result wholeNumber(const QString& option, const QString& text, int min, int max, int& out) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max) {
        return Failed(kExitUsage, Tr(msg::kBadWholeNumber).arg("--" + option).arg(min).arg(max).arg(text));
    }
    out = value;
    return {};
}

Result parseBaud(const QString& text, int& out) {
    bool ok = false;
    out = text.toInt(&ok);
    return ok && out > 0 ? Result{} : Failed(kExitUsage, Tr(msg::kBadBaud).arg(text));
}

Result parseParity(const QString& text, int& out) {
    const auto parity = parityOf(text);
    out = parity.value_or(0);
    return parity ? Result{} : Failed(kExitUsage, Tr(msg::kBadParity).arg(text));
}

Result parseStop(const QString& text, int& out) {
    out = text == "1" ? 1 : text == "2" ? 2 : 0;
    return out ? Result{} : Failed(kExitUsage, Tr(msg::kBadStop).arg(text));
}

struct Connection {
    std::shared_ptr<QtSerialLayer> layer;
    Line line;
    std::uint8_t station = 0;
    int timeoutMs = 500;
    EchoMode echo = EchoMode::Auto;
    bool portGiven = false;
    // Every port named, in order: produce serves them all; the other commands take one.
    std::vector<ProducePort> ports;
};

// --device, each path given a port number: the one the map has for it, or the first free one.
Result portsByDevice(QStringList paths, PortMap& map, std::vector<ProducePort>& ports) {
    paths.removeDuplicates();
    for (QString path : paths) {
        // A relative path that names a file here means that file; the serial port would read
        // a bare name as one under /dev ("ttyUSB0").
        if (!path.startsWith('/') && QFileInfo::exists(path)) {
            path = QFileInfo(path).absoluteFilePath();
        }
        int port = map.FirstFree();
        for (const auto& [number, device] : map.Entries()) {
            if (device == path.toStdString()) {
                port = number;
            }
        }
        if (port == 0) {
            return Failed(kExitUsage, Tr(msg::kTooManyPorts));
        }
        map.Set(port, path.toStdString());
        NamePortByDevice(port, path);
        ports.push_back({port, path});
    }
    return {};
}

// --port, each COMn or n of the map, once however often it is given.
Result portsByNumber(const QCommandLineParser& parser, const Options& o, const PortMap& map,
                     std::vector<ProducePort>& ports) {
    for (const QString& given : parser.values(o.port)) {
        QString text = given;
        if (text.startsWith("COM", Qt::CaseInsensitive)) {
            text = text.mid(3);
        }
        int port = 0;
        if (!wholeNumber("port", text, 1, PortMap::kMaxPort, port).ok()) {
            return Failed(kExitUsage, Tr(msg::kBadPort).arg(given));
        }
        // Simulated modules bring their own devices: any port number takes one. Only produce
        // has the option; asking the parser of another command about it prints a warning.
        if (!map.Entries().contains(port) && !parser.optionNames().contains("simulate-units")) {
            return Failed(kExitPort, NotMappedText(port), "not-mapped");
        }
        if (std::none_of(ports.begin(), ports.end(), [port](const ProducePort& p) { return p.port == port; })) {
            ports.push_back({port, PortName(port)});
        }
    }
    return {};
}

// --baud (one this PC's serial port can be set to), --parity and --stop.
Result parseLine(const QCommandLineParser& parser, const Options& o, Line& line) {
    if (Result r = parseBaud(parser.value(o.baud), line.baud); !r.ok()) {
        return r;
    }
    if (!SpeedReachable(line.baud)) {
        return Failed(kExitUsage, Tr(msg::kBaudNotTaken).arg("--baud", parser.value(o.baud), speedsTaken()),
                      "speed-unsupported");
    }
    if (Result r = parseParity(parser.value(o.parity), line.parity); !r.ok()) {
        return r;
    }
    return parseStop(parser.value(o.stop), line.stopBits);
}

Result parseConnection(const QCommandLineParser& parser, const Options& o, Connection& c) {
    PortMap map = PortMap::FromEnvironment();
    const Result named = parser.isSet(o.device) ? portsByDevice(parser.values(o.device), map, c.ports)
                         : parser.isSet(o.port) ? portsByNumber(parser, o, map, c.ports)
                                                : Result{};
    if (!named.ok()) {
        return named;
    }
    if (!c.ports.empty()) {
        c.line.port = c.ports.front().port;
        c.portGiven = true;
    }
    c.layer = std::make_shared<QtSerialLayer>(std::move(map));
    if (Result r = parseLine(parser, o, c.line); !r.ok()) {
        return r;
    }
    const auto station = StationByte(parser.value(o.station).toStdString());
    if (!station) {
        return Failed(kExitUsage, Tr(msg::kBadStation));
    }
    c.station = *station.value;
    const auto echo = EchoModeOf(parser.value(o.echo).toStdString());
    if (!echo) {
        return Failed(kExitUsage, Tr(msg::kBadEcho).arg(parser.value(o.echo)));
    }
    c.echo = *echo;
    return wholeNumber("timeout", parser.value(o.timeout), 1, 600000, c.timeoutMs);
}

// The options a command adds to the common ones; which of them the parser knows depends on the
// command, so that the help of each lists its own.
struct CommandOptions {
    explicit CommandOptions(const QString& name)
        : command(name), all{"all", Tr(name == "find" ? msg::kOptFindAll : msg::kOptReadAll)} {}

    QString command;
    QCommandLineOption all;
    QCommandLineOption dryRun{"dry-run", Tr(msg::kOptDryRun)};
    QCommandLineOption latency{"latency", Tr(msg::kOptLatency), "MS", "100"};
    // A flag: the range it scans is the argument after it, or every station.
    QCommandLineOption stations{"stations", Tr(msg::kOptStations)};
    QCommandLineOption newStation{"new-station", Tr(msg::kOptNewStation), "N"};
    QCommandLineOption newBaud{"new-baud", Tr(msg::kOptNewBaud), "B"};
    QCommandLineOption newParity{"new-parity", Tr(msg::kOptNewParity), "P"};
    QCommandLineOption newStop{"new-stop", Tr(msg::kOptNewStop), "S"};
    QCommandLineOption restartWait{"restart-wait", Tr(msg::kOptRestartWait), "MS", "5000"};
    QCommandLineOption interval{"interval", Tr(msg::kOptInterval), "S"};
    QCommandLineOption count{"count", Tr(msg::kOptCount), "N"};
    QCommandLineOption csv{"csv", Tr(msg::kOptCsv), "FILE"};
    ProduceOptionSet produce;
    ReportOptionSet report;

    // The options of the command, for the parser, its help and the manual page.
    QList<QCommandLineOption> own() const {
        if (command == "read") {
            return {all};
        }
        if (command == "restore") {
            return {dryRun};
        }
        if (command == "find") {
            return {all, latency, stations};
        }
        if (command == "set-line") {
            return {newStation, newBaud, newParity, newStop, restartWait};
        }
        if (command == "produce") {
            return produce.List() << restartWait;
        }
        if (command == "watch") {
            return {interval, count, csv};
        }
        if (command == "report") {
            return report.List();
        }
        return {};
    }
};

// The options every command takes; returns the command the first argument names.
QString parseCommonOptions(QCommandLineParser& parser, const Options& o, const QStringList& args) {
    parser.addOptions(o.common());
    parser.addOption(o.man);
    parser.parse(args);
    return parser.positionalArguments().value(0);
}

Result findCommand(const QCommandLineParser& parser, const CommandOptions& co, const Connection& c,
                   Output& out) {
    FindOptions options;
    options.all = parser.isSet(co.all);
    options.echo = c.echo;
    options.trace = parser.isSet("trace");
    options.stats = parser.isSet("stats");
    if (Result r = wholeNumber("latency", parser.value(co.latency), 0, 60000, options.latencyMs); !r.ok()) {
        return r;
    }
    if (c.portGiven) {
        options.ports = {c.line.port};
    } else {
        for (const auto& [number, device] : c.layer->Map().Entries()) {
            options.ports.push_back(number);
        }
    }
    return RunFind(c.layer, options, out);
}

// find --stations [A-B]: the bus scan at the port's given settings; the range is checked before
// the port opens.
Result stationsCommand(const QCommandLineParser& parser, const CommandOptions& co, const Connection& c,
                       Session& session, const QStringList& rest, Output& out) {
    if (rest.size() > 1) {
        return Failed(kExitUsage, Tr(msg::kOneStationRange).arg(rest.join(' ')));
    }
    const QString asked = rest.value(0, QStringLiteral("%1-%2").arg(scan::kFirstStation).arg(scan::kLastStation));
    const auto range = scan::ParseRange(asked.toStdString());
    if (!range) {
        return Failed(kExitUsage, Tr(msg::kBadStations).arg(asked));
    }
    StationsOptions options{*range};
    if (Result r = wholeNumber("latency", parser.value(co.latency), 0, 60000, options.latencyMs); !r.ok()) {
        return r;
    }
    if (!c.portGiven) {
        return Failed(kExitUsage, Tr(msg::kNoPort));
    }
    return RunFindStations(session, options, out);
}

// Sessions like the command's own on the ports of produce's workers: each its own port map and
// serial layer, made where it is called; with --trace each line names its port, with --stats each
// port's counters are said when it is done.
PortSessions sessionsLike(const Connection& c, bool trace, bool stats) {
    PortSessions sessions;
    sessions.make = [map = c.layer->Map(), line = c.line, station = c.station, timeoutMs = c.timeoutMs,
                     echo = c.echo, trace](const ProducePort& port) {
        Line at = line;
        at.port = port.port;
        auto session = std::make_unique<Session>(std::make_shared<QtSerialLayer>(map), at, station, timeoutMs);
        session->master().SetEchoMode(echo);
        if (trace) {
            session->master().SetTrace(TraceOn(port.name));
        }
        return session;
    };
    if (stats) {
        sessions.done = [](Session& session, Output& out) { ReportStats(session.master().Seen().Totals(), out); };
    }
    return sessions;
}

Result produceCommand(const QCommandLineParser& parser, const Options& o, const CommandOptions& co,
                      const Connection& c, Session& session, Output& out) {
    ProduceOptions options;
    if (Result r = co.produce.Read(parser, options); !r.ok()) {
        return r;
    }
    if (Result r = wholeNumber("restart-wait", parser.value(co.restartWait), 0, 600000, options.restartWaitMs); !r.ok()) {
        return r;
    }
    if (!c.portGiven && options.simulateUnits == 0) {
        return Failed(kExitUsage, Tr(msg::kNoPort));
    }
    return RunProduce(session, c.ports, sessionsLike(c, parser.isSet(o.trace), parser.isSet(o.stats)), options, out);
}

Result watchCommand(const QCommandLineParser& parser, const CommandOptions& co, const QStringList& fields,
                    bool json, Session& session, Output& out) {
    WatchOptions options;
    options.json = json;
    options.csv = parser.value(co.csv);
    if (Result r = WatchFieldsAndInterval(fields, parser.value(co.interval), options); !r.ok()) {
        return r;
    }
    if (parser.isSet(co.count)) {
        if (Result r = wholeNumber("count", parser.value(co.count), 1, 1000000000, options.count); !r.ok()) {
            return r;
        }
    }
    return RunWatch(session, options, out);
}

// The line set-line asks for: only what an option names changes.
Result newLineOf(const QCommandLineParser& parser, const CommandOptions& co, NewLine& wanted) {
    int value = 0;
    if (Result r = wholeNumber("restart-wait", parser.value(co.restartWait), 0, 600000, wanted.restartWaitMs); !r.ok()) {
        return r;
    }
    if (parser.isSet(co.newStation)) {
        // Only the form is checked here; the range is the station field's, refused like a write.
        bool ok = false;
        wanted.station = parser.value(co.newStation).toInt(&ok);
        if (!ok) {
            return Failed(kExitUsage, Tr(msg::kBadStation));
        }
    }
    if (parser.isSet(co.newBaud)) {
        if (Result r = parseBaud(parser.value(co.newBaud), value); !r.ok()) {
            return r;
        }
        wanted.baud = value;
    }
    if (parser.isSet(co.newParity)) {
        if (Result r = parseParity(parser.value(co.newParity), value); !r.ok()) {
            return r;
        }
        wanted.parity = value;
    }
    if (parser.isSet(co.newStop)) {
        if (Result r = parseStop(parser.value(co.newStop), value); !r.ok()) {
            return r;
        }
        wanted.stopBits = value;
    }
    return {};
}

// Options that say two things: a script that names two ports, or one option twice with two
// values, means neither, and taking the last one would quietly use another line. Only produce
// serves several ports at once.
Result contradictions(const QCommandLineParser& parser, const Options& o, const QString& command) {
    QStringList names = parser.optionNames();
    names.removeDuplicates();
    for (const QString& name : names) {
        if (command == "produce" && (o.port.names().contains(name) || o.device.names().contains(name))) {
            continue;
        }
        QStringList values = parser.values(name);
        values.removeDuplicates();
        if (values.size() > 1) {
            return Failed(kExitUsage, Tr(msg::kOptionTwice).arg("--" + name, values.join(", ")));
        }
    }
    if (parser.isSet(o.port) && parser.isSet(o.device)) {
        return Failed(kExitUsage, Tr(msg::kPortAndDevice));
    }
    return {};
}

Result runCommand(const QCommandLineParser& parser, const Options& o, const CommandOptions& co,
                  const Connection& c, Session& session, const QStringList& rest, Output& out);

// Opens the line the options name and runs the command on it.
Result dispatch(const QCommandLineParser& parser, const Options& o, const CommandOptions& co,
                Output& out) {
    if (Result r = contradictions(parser, o, co.command); !r.ok()) {
        return r;
    }
    const QString& command = co.command;
    if (command.isEmpty()) {
        return Failed(kExitUsage, Tr(msg::kNoCommand));
    }
    const QStringList rest = parser.positionalArguments().mid(1);
    Connection c;
    if (Result r = parseConnection(parser, o, c); !r.ok()) {
        return r;
    }
    if (c.portGiven) {
        out.SetPort(PortJson(c.line.port, c.layer->DeviceOf(c.line.port), c.line, c.station));
    }
    Session session(c.layer, c.line, c.station, c.timeoutMs);
    session.master().SetEchoMode(c.echo);
    if (parser.isSet(o.trace)) {
        session.master().SetTrace(TraceLine);
    }
    Result result = runCommand(parser, o, co, c, session, rest, out);
    // Several ports of produce have said their own, find its sweeps' added up; this session has
    // served none of them.
    const bool workersSaid = (command == "produce" && c.ports.size() > 1) ||
                             (command == "find" && !parser.isSet(co.stations));
    if (parser.isSet(o.stats) && !workersSaid) {
        ReportStats(session.master().Seen().Totals(), out);
    }
    return result;
}

// The command itself, on the session's line.
Result runCommand(const QCommandLineParser& parser, const Options& o, const CommandOptions& co,
                  const Connection& c, Session& session, const QStringList& rest, Output& out) {
    const QString& command = co.command;
    if (command == "find") {
        return parser.isSet(co.stations) ? stationsCommand(parser, co, c, session, rest, out)
                                         : findCommand(parser, co, c, out);
    }
    if (command == "produce") {
        return produceCommand(parser, o, co, c, session, out);
    }
    if (command == "report") {
        ReportOptions options;
        const Result r = co.report.Read(parser, options);
        return r.ok() ? RunReport(options, out) : r;
    }
    if (command == "ports") {
        std::vector<int> ports;
        for (const auto& [number, device] : c.layer->Map().Entries()) {
            if (!c.portGiven || number == c.line.port) {
                ports.push_back(number);
            }
        }
        return RunPorts(*c.layer, ports, out);
    }
    if (command != "read" && command != "write" && command != "dump" && command != "restore" &&
        command != "set-line" && command != "watch") {
        return Failed(kExitUsage, Tr(msg::kUnknownCommand).arg(command));
    }
    if (!c.portGiven) {
        return Failed(kExitUsage, Tr(msg::kNoPort));
    }
    if (command == "read") {
        return RunRead(session, rest, parser.isSet(co.all), out);
    }
    if (command == "watch") {
        return watchCommand(parser, co, rest, parser.isSet("json"), session, out);
    }
    if (command == "write") {
        return RunWrite(session, rest, out);
    }
    if (command == "dump" || command == "restore") {
        if (rest.size() != 1) {
            return Failed(kExitUsage, Tr(msg::kOneFile));
        }
        return command == "dump" ? RunDump(session, rest[0], out)
                                 : RunRestore(session, rest[0], parser.isSet(co.dryRun), out);
    }
    NewLine wanted;
    if (Result r = newLineOf(parser, co, wanted); !r.ok()) {
        return r;
    }
    return RunSetLine(session, wanted, out);
}

void print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

// What the command line asks before any command: a language there is not (refused in both
// languages, since it is what is wrong), an unknown option (both usage errors, in the document
// too with --json), the manual page, the help or the version. Nothing when the command is to run.
std::optional<int> beforeCommand(const QCommandLineParser& parser, bool parsed, const Options& o,
                                 const CommandOptions& co, Output& out) {
    const QString lang = parser.value(o.lang);
    if (lang != "zh" && lang != "en") {
        return out.Finish(Failed(kExitUsage, TrBoth(msg::kBadLang).arg(lang), "bad-lang"));
    }
    if (!parsed) {
        QStringList unknown = parser.unknownOptionNames();
        for (QString& name : unknown) {
            name.prepend(name.size() == 1 ? "-" : "--");
        }
        if (!unknown.isEmpty()) {
            return out.Finish(Failed(kExitUsage, Tr(msg::kUnknownOption).arg(unknown.join(", ")), "unknown-option"));
        }
        // The parser's only other complaint, in its own English: "Missing value after '--port'."
        const auto option = QRegularExpression("'(.+)'").match(parser.errorText());
        const QString said = option.hasMatch() ? Tr(msg::kMissingValue).arg(option.captured(1)) : parser.errorText();
        return out.Finish(Failed(kExitUsage, said, "usage"));
    }
    const auto ownOf = [](const CommandHelp& command) {
        return CommandOptions(QString::fromUtf8(command.name.data(), qsizetype(command.name.size()))).own();
    };
    if (parser.isSet(o.man)) {
        print(ManPage(o.common(), ownOf, QCoreApplication::applicationVersion()));
        return kExitOk;
    }
    if (parser.isSet(o.help)) {
        print(HelpText(FindCommand(co.command), o.common(), co.own()));
        return kExitOk;
    }
    if (parser.isSet(o.version)) {
        print(QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion() + "\n");
        return kExitOk;
    }
    return std::nullopt;
}

// "--stations=A-B" as "--stations A-B": the option is a flag and its range the argument after it,
// so that "--stations" alone scans every station.
QStringList stationsApart(QStringList args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i].startsWith("--stations=")) {
            const QString range = args[i].mid(11);
            args[i] = QStringLiteral("--stations");
            args.insert(i + 1, range);
        }
    }
    return args;
}

int run(const QStringList& given) {
    const QStringList args = stationsApart(given);
    // The manual page is English, like every manual page of the package.
    SetEnglish(args.contains("--man") || languageAsked(args) == "en");
    const Options o;
    QCommandLineParser parser;
    const CommandOptions co(parseCommonOptions(parser, o, args));
    parser.addOptions(co.own());
    const bool parsed = parser.parse(args);
    // watch --json prints its samples as JSON Lines: its messages stay text on standard error, so
    // that standard output holds nothing but samples.
    Output out(args.contains("--json") && co.command != "watch", parser.isSet(o.quiet));
    out.SetCommand(co.command);
    if (const auto ended = beforeCommand(parser, parsed, o, co, out)) {
        return *ended;
    }

    // The commands that change a module stop at a safe point at the first Ctrl+C (SIGTERM,
    // SIGHUP) and say what they leave behind, watch ends after the sample in progress and the bus
    // scan after the request on the line, saying what it found; the guard lives until the output
    // is out, since the port's closing and the JSON document come after the command. The others
    // only read or search, and end at once.
    std::optional<SignalGuard> guard;
    if (co.command == "restore" || co.command == "set-line" || co.command == "produce" || co.command == "watch" ||
        (co.command == "find" && parser.isSet(co.stations))) {
        guard.emplace();
    }
    return out.Finish(dispatch(parser, o, co, out));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("tvk58-cli");
    QCoreApplication::setApplicationVersion(QString::fromLatin1(tvk58::kVersion));
    return run(QCoreApplication::arguments());
}
