#include "session.h"

#include "global.h"
#include "messages.h"
#include "reasons.h"
#include "output.h"

#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <map>

#include <QJsonValue>
#include <QStringList>

namespace tvk58::cli {

namespace {

QString fieldName(const regs::RegisterRow& row) {
    return QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
}

QString hexWord(std::uint16_t word) {
    return QStringLiteral("0x%1").arg(word, 4, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
}

} // namespace

QString EntriesText(const regs::RegisterRow& row) {
    QStringList entries;
    for (std::size_t p = 0; p < row.entries.size(); ++p) {
        const std::string_view english = EnglishEntry(row, p);
        const std::string_view entry = English() && !english.empty() ? english : row.entries[p];
        entries << QString::fromUtf8(entry.data(), qsizetype(entry.size()));
    }
    for (const auto& button : row.set) {
        if (button.encoding == regs::Encode::Fixed) {
            entries << QString::fromUtf8(button.fixedValue != 0 ? kOn.data() : kOff.data());
        }
    }
    return entries.join(", ");
}

namespace {
std::map<int, QString>& portsByDevice() {
    static std::map<int, QString> ports;
    return ports;
}
} // namespace

void NamePortByDevice(int port, const QString& path) { portsByDevice()[port] = path; }

QString PortName(int port) {
    const auto named = portsByDevice().find(port);
    return named != portsByDevice().end() ? named->second : QStringLiteral("COM%1").arg(port);
}

QString ResultCode(const Result& result) {
    if (!result.code.isEmpty()) {
        return result.code;
    }
    switch (result.exit) {
    case kExitOk:
        return QStringLiteral("ok");
    case kExitUsage:
        return QStringLiteral("usage");
    // A refused value and a failure told only by its exit are production reasons too.
    case kExitNoReply:
        return reason::kNoReply.Code();
    case kExitRefused:
        return reason::kRefused.Code();
    case kExitPort:
        return QStringLiteral("port-failed");
    case kExitInterrupted:
        return QStringLiteral("interrupted");
    default:
        return QStringLiteral("failed");
    }
}

bool SpeedReachable(int baud) {
    Global::InitPortTables();
    return Global::BaudCodeOf(baud) >= 0;
}

QString ParityName(int parity) {
    static const char* const kNames[] = {"none", "odd", "even"};
    return parity >= 0 && parity <= 2 ? QString::fromLatin1(kNames[parity]) : QStringLiteral("?");
}

QString LineText(const Line& line) {
    return QStringLiteral("%1 %2 %3").arg(line.baud).arg(ParityName(line.parity)).arg(line.stopBits);
}

QString RefusalText(const regs::RegisterRow& row, const Checked<std::uint16_t>& refused) {
    const bool list = !row.entries.empty() || row.set[0].encoding == regs::Encode::Fixed;
    if (list) {
        return Tr(msg::kRefusedEntry).arg(EntriesText(row));
    }
    if (!English() && !refused.message.empty()) {
        return QString::fromStdString(refused.message);
    }
    const RangeTexts range = AcceptedRange(row, row.set[0]);
    const Message& ranged = row.set[0].encoding == regs::Encode::Tenths ? msg::kRefusedRangeTenths : msg::kRefusedRangeWhole;
    QString text = Tr(ranged).arg(QString::fromStdString(range.min), QString::fromStdString(range.max));
    if (refused.error == ValueError::NotANumber) {
        text = Tr(msg::kRefusedNumber) + ", " + text;
    }
    return text;
}

namespace {

QString broughtText(const Brought& brought) {
    switch (brought.what) {
    case Brought::What::OnlyEcho:
        return Tr(msg::kBroughtEcho);
    case Brought::What::BadCrc:
        return Tr(msg::kBroughtBadCrc).arg(brought.badBytes);
    case Brought::What::OtherStation:
        return Tr(msg::kBroughtStation).arg(brought.station);
    case Brought::What::WrongLength:
        // The module's automatic frames are read answers of one or three registers.
        return Tr(msg::kBroughtLength) + Tr(msg::kBroughtAutoSend);
    case Brought::What::OtherFrame:
        return Tr(msg::kBroughtOther);
    case Brought::What::Nothing:
        break;
    }
    return {};
}

} // namespace

namespace {

// What to check when a module does not answer, in the order that most often finds the cause;
// said once a run, with the first failure that calls for it.
QString noReplyHint(int station) {
    static std::atomic<bool> said{false};
    if (station < 0 || said.exchange(true)) {
        return {};
    }
    return Tr(msg::kNoReplyChecks)
        .arg(station == module::kBroadcastStation ? Tr(msg::kBroadcastHint) : Tr(msg::kStationAsked).arg(station));
}

} // namespace

Result ExchangeFailure(const Exchange& exchange, const QString& what, int station) {
    const bool silent = exchange.status == Status::NoReply ||
                        (exchange.status == Status::BadReply && exchange.brought.what == Brought::What::OnlyEcho);
    const QString hint = silent ? noReplyHint(station) : QString();
    switch (exchange.status) {
    case Status::Ok:
        return {};
    case Status::NoReply: {
        Result silent = Failed(reason::kNoReply, what);
        silent.message += hint;
        return silent;
    }
    case Status::BadReply: {
        Result bad = Failed(reason::kBadReply, what, broughtText(exchange.brought));
        if (exchange.brought.what == Brought::What::OnlyEcho) {
            bad.message += hint;
        }
        return bad;
    }
    case Status::NotOpen:
    case Status::PortLost:
        return Failed(reason::kPortLost, what);
    case Status::WriteFailed:
        return Failed(reason::kWriteFailed, what);
    case Status::WrongValue:
        return Failed(kExitRefused, Tr(msg::kEchoMismatch).arg(what));
    case Status::Exception: {
        QString named;
        if (English()) {
            const int code = exchange.exception.code;
            const auto meaning = MeaningOfException(exchange.exception.code).en;
            const auto hex = [](int byte) { return QString::number(byte, 16).rightJustified(2, '0').toUpper(); };
            named = Tr(msg::kExceptionEn)
                        .arg(hex(code), QString::fromUtf8(meaning.data(), qsizetype(meaning.size())),
                             hex(exchange.exception.function));
        } else {
            named = QString::fromStdString(ExceptionLine(exchange.exception));
        }
        return Failed(reason::kRefused, what, named);
    }
    }
    return Failed(reason::kNoReply, what);
}

Session::Session(std::shared_ptr<QtSerialLayer> layer, Line line, std::uint8_t station, int timeoutMs)
    : m_layer(layer), m_master(layer), m_line(line), m_station(station), m_timeoutMs(timeoutMs) {}

Result Session::Open() { return OpenAt(m_line); }

Result Session::OpenAt(const Line& line) {
    m_line = line;
    // Another module may answer here now, or the same one at other settings.
    m_refused.clear();
    m_autoSend.reset();
    m_mappedOnly = false;
    m_answeredAtZero = false;
    m_heardAlone = false;
    const int opened = m_master.Open(line);
    if (opened == cComm::kOpened) {
        return {};
    }
    if (opened == cComm::kBadSpeed) {
        return Failed(kExitPort, Tr(msg::kSpeedUnsupported).arg(line.baud), "speed-unsupported");
    }
    return OpenFailure(*m_layer, line.port);
}

Result OpenFailure(const ISerialLayer& layer, int port) {
    const std::string device = layer.DeviceOf(port);
    if (device.empty()) {
        return Failed(kExitPort, NotMappedText(port), "not-mapped");
    }
    const QString path = QString::fromStdString(device);
    const QString named = PortName(port) == path ? path : PortName(port) + " " + path;
    switch (layer.LastOpenResult(port)) {
    case kSioInUse: {
        const auto holder = layer.HolderNamed(port);
        return Failed(kExitPort,
                      holder ? Tr(msg::kPortBusyBy).arg(QString::fromStdString(*holder), named) : Tr(msg::kPortBusy).arg(named),
                      "port-busy");
    }
    case kSioNoPermission:
        return Failed(kExitPort, Tr(msg::kNoPermission).arg(named), "no-permission");
    case kSioBadPort:
        return Failed(kExitPort, Tr(msg::kPortMissing).arg(named), "port-missing");
    default:
        return Failed(kExitPort, Tr(msg::kOpenFailed).arg(named), "port-failed");
    }
}

QString NotMappedText(int port) {
    // The map's numbers as ranges: "COM1~COM8, COM17~COM48".
    const PortMap map = PortMap::FromEnvironment();
    QStringList ranges;
    int first = -1;
    int last = -1;
    const auto close = [&] {
        if (first > 0) {
            ranges << (first == last ? PortName(first) : PortName(first) + "~" + PortName(last));
        }
    };
    for (const auto& [number, device] : map.Entries()) {
        if (number != last + 1) {
            close();
            first = number;
        }
        last = number;
    }
    close();
    return Tr(msg::kPortNotMapped)
        .arg(PortName(port), ranges.isEmpty() ? Tr(msg::kEmptyMap) : ranges.join(", "))
        .arg(port);
}

Exchange Session::readBlock(const ReadBlock& block, int retries) {
    const auto key = std::pair{block.first, block.count};
    if (const auto refused = m_refused.find(key); refused != m_refused.end()) {
        return refused->second;
    }
    Exchange exchange = m_master.ReadBlockOf(m_station, block, m_timeoutMs, retries);
    m_answeredAtZero = m_answeredAtZero || (m_station == module::kBroadcastStation && exchange.status == Status::Ok);
    const int code = exchange.exception.code;
    // A busy or failing module may answer the same request another time; these three say the
    // request itself is what it does not take.
    if (exchange.status == Status::Exception && code >= 0x01 && code <= 0x03) {
        m_refused[key] = exchange;
    }
    return exchange;
}

void Session::setStation(std::uint8_t station) {
    if (station != m_station) {
        // Another station may be another module.
        m_autoSend.reset();
        m_mappedOnly = false;
    }
    m_station = station;
}

namespace {

bool answered(const Exchange& e) { return e.status == Status::Ok || e.status == Status::Exception; }

bool refusedAddress(const Exchange& e) {
    return e.status == Status::Exception && e.exception.code == 0x02;
}

std::pair<std::uint16_t, std::uint16_t> keyOf(const ReadBlock& block) { return {block.first, block.count}; }

} // namespace

rtu::ReadShapes Session::shapes() const { return rtu::ReadShapes{m_autoSend == false, m_mappedOnly}; }

long Session::requestChars() const { return rtu::RequestCostChars(Master::TimeOf(m_line)); }

Exchange Session::learnAutoSend(int retries) {
    const ReadBlock block = rtu::AutoSendRead();
    Exchange exchange = readBlock(block, retries);
    if (exchange.status == Status::Ok) {
        const Bytes word = RegisterOfAnswer(exchange.reply, std::size_t(module::kRegAutoSend - block.first));
        // Only a word of 0 is off: whatever else the module holds may send.
        m_autoSend = word.size() < 5 || word[3] != 0 || word[4] != 0;
    }
    return exchange;
}

std::optional<std::pair<ReadBlock, Exchange>> Session::learnIfItPays(const std::vector<std::uint16_t>& wanted,
                                                                     int retries) {
    if (m_autoSend.has_value() || wanted.empty()) {
        return std::nullopt;
    }
    const ReadBlock learn = rtu::AutoSendRead();
    std::vector<std::uint16_t> rest;
    for (std::uint16_t reg : wanted) {
        if (reg < learn.first || reg >= learn.first + learn.count) {
            rest.push_back(reg);
        }
    }
    rtu::ReadShapes off = shapes();
    off.autoSendOff = true;
    const long cost = requestChars();
    const auto plain = rtu::PlanReads(wanted, shapes(), cost);
    const long learned = rtu::PlanCost({learn}, cost) + rtu::PlanCost(rtu::PlanReads(rest, off, cost), cost);
    if (!plain.empty() && learned >= rtu::PlanCost(plain, cost)) {
        return std::nullopt;
    }
    return std::pair{learn, learnAutoSend(retries)};
}

Exchange Session::readField(const regs::RegisterRow& row, ReadBlock& used, Answers& asked, int retries) {
    const auto ask = [&](const ReadBlock& block) {
        used = block;
        if (const auto known = asked.find(keyOf(block)); known != asked.end()) {
            return known->second;
        }
        return asked[keyOf(block)] = readBlock(block, retries);
    };
    rtu::ReadShapes now = shapes();
    const ReadBlock first = rtu::UnambiguousRead(row.reg, now);
    std::optional<Exchange> refusal;
    if (first.count != 0) {
        Exchange e = ask(first);
        if (!refusedAddress(e) || !rtu::SpansGaps(first)) {
            return e;
        }
        refusal = e;
    }
    // The last fallback: a read of mapped registers only, made unambiguous by what this session
    // knows of automatic sending, never by a guess.
    now.mappedOnly = true;
    ReadBlock mapped = rtu::UnambiguousRead(row.reg, now);
    if (mapped.count == 0 && !m_autoSend) {
        const Exchange learned = learnAutoSend(retries);
        if (!answered(learned)) {
            return learned;
        }
        now.autoSendOff = m_autoSend == false;
        mapped = rtu::UnambiguousRead(row.reg, now);
    }
    if (mapped.count == 0) {
        // No read of this register can be told from an automatic frame: the refusal stands.
        return refusal ? *refusal : ask(rtu::UnambiguousRead(row.reg));
    }
    Exchange e = ask(mapped);
    if (e.status == Status::Ok && refusal) {
        m_mappedOnly = true; // the gaps were what the module refused
    }
    return e;
}

Result Session::Read(const regs::RegisterRow& row, FieldValue& out, int retries) {
    Answers asked;
    if (const auto learned = learnIfItPays({row.reg}, retries)) {
        asked[keyOf(learned->first)] = learned->second;
    }
    ReadBlock block;
    const Exchange exchange = readField(row, block, asked, retries);
    if (Result several = SeveralAnswer(); !several.ok()) {
        return several;
    }
    if (exchange.status != Status::Ok) {
        return ExchangeFailure(exchange, fieldName(row), m_station);
    }
    out = DecodeField(row, RegisterOfAnswer(exchange.reply, std::size_t(row.reg - block.first)));
    return {};
}

Result Session::SeveralAnswer() {
    if (m_station != module::kBroadcastStation || m_master.OtherAnswers() == 0) {
        return {};
    }
    // What one module said of automatic sending says nothing of the others.
    m_autoSend.reset();
    return Failed(reason::kSeveralModules);
}

Result Session::hearStationZero() {
    if (m_station != module::kBroadcastStation || m_heardAlone || !m_master.IsOpen()) {
        return {};
    }
    // A read this session made at station 0 will do; otherwise one is made.
    if (!m_answeredAtZero && !answered(learnAutoSend(0))) {
        return {}; // nobody answers: the write finds that out for itself
    }
    if (!m_master.HearOthers(m_timeoutMs)) {
        return Failed(reason::kPortLost, PortName(m_line.port));
    }
    if (Result several = SeveralAnswer(); !several.ok()) {
        return several;
    }
    m_heardAlone = true;
    return {};
}

std::vector<Session::FieldRead> Session::ReadMany(const std::vector<const regs::RegisterRow*>& rows, int retries) {
    auto reads = readMany(rows, retries);
    if (Result several = SeveralAnswer(); !several.ok()) {
        for (auto& read : reads) {
            read.result = several;
            read.tried = true;
        }
    }
    return reads;
}

namespace {

bool inBlock(const regs::RegisterRow& row, const ReadBlock& block) {
    return row.reg >= block.first && row.reg < block.first + block.count;
}

} // namespace

// One run of ReadMany: the fields still to read, what each got, and the answers of blocks asked.
class Session::ManyReads {
public:
    ManyReads(Session& session, const std::vector<const regs::RegisterRow*>& rows, int retries)
        : m_session(session), m_rows(rows), m_reads(rows.size()), m_retries(retries) {}

    std::vector<FieldRead> Run() {
        if (!learnFirst()) {
            return m_reads;
        }
        while (planPass() == Pass::Again) {
        }
        return m_reads;
    }

private:
    // How a planned read ended: the plan goes on, is made again on what was learned, or stops
    // since a read went unanswered.
    enum class Pass { Done, Again, Stopped };

    // The field's value from the answer to a block, or the failure named after the field.
    void take(std::size_t i, const ReadBlock& block, const Exchange& exchange) {
        const regs::RegisterRow& row = *m_rows[i];
        FieldRead& read = m_reads[i];
        read.tried = true;
        if (exchange.status == Status::Ok) {
            read.value = DecodeField(row, RegisterOfAnswer(exchange.reply, std::size_t(row.reg - block.first)));
        } else {
            read.result = ExchangeFailure(exchange, fieldName(row), m_session.m_station);
        }
    }

    std::vector<std::uint16_t> pending() const {
        std::vector<std::uint16_t> wanted;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (!m_reads[i].tried) {
                wanted.push_back(m_rows[i]->reg);
            }
        }
        return wanted;
    }

    // The fields of block from its answer; a read that went unanswered ends the run, and its
    // failure is told by the first field not read.
    void fill(const ReadBlock& block, const Exchange& exchange) {
        bool told = false;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (!m_reads[i].tried && inBlock(*m_rows[i], block)) {
                take(i, block, exchange);
                told = true;
            }
        }
        for (std::size_t i = 0; i < m_rows.size() && !told && !answered(exchange); ++i) {
            if (!m_reads[i].tried) {
                take(i, block, exchange);
                break;
            }
        }
    }

    // The field's own read; false when it went unanswered.
    bool readOwn(std::size_t i) {
        ReadBlock used;
        const Exchange single = m_session.readField(*m_rows[i], used, m_asked, m_retries);
        take(i, used, single);
        return answered(single);
    }

    // Automatic sending learned first when it pays; false when its read went unanswered.
    bool learnFirst() {
        const auto learned = m_session.learnIfItPays(pending(), m_retries);
        if (!learned) {
            return true;
        }
        const auto& [block, exchange] = *learned;
        m_asked[keyOf(block)] = exchange;
        if (exchange.status != Status::Exception) {
            fill(block, exchange);
        }
        if (!answered(exchange)) {
            return false;
        }
        // A refused read of automatic sending is what its fields' own reads get, as for any block.
        for (std::size_t i = 0; i < m_rows.size() && exchange.status == Status::Exception; ++i) {
            if (inBlock(*m_rows[i], block)) {
                readOwn(i);
            }
        }
        return true;
    }

    // The fields not yet read, planned in blocks as things stand; those no read is allowed for
    // as things stand are read last, each on its own.
    Pass planPass() {
        const rtu::ReadShapes now = m_session.shapes();
        std::vector<std::uint16_t> plannable;
        std::vector<std::size_t> shapeless;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_reads[i].tried) {
                continue;
            }
            if (rtu::UnambiguousRead(m_rows[i]->reg, now).count != 0) {
                plannable.push_back(m_rows[i]->reg);
            } else {
                shapeless.push_back(i);
            }
        }
        for (const ReadBlock& block : rtu::PlanReads(plannable, now, m_session.requestChars())) {
            if (const Pass pass = readPlanned(block, now); pass != Pass::Done) {
                return pass;
            }
        }
        for (std::size_t i : shapeless) {
            if (!readOwn(i)) {
                return Pass::Stopped;
            }
        }
        return Pass::Done;
    }

    // One block of the plan made with the shapes now.
    Pass readPlanned(const ReadBlock& block, const rtu::ReadShapes& now) {
        const Exchange exchange = m_session.readBlock(block, m_retries);
        if (exchange.status != Status::Exception) {
            fill(block, exchange);
            return answered(exchange) ? Pass::Done : Pass::Stopped;
        }
        if (refusedAddress(exchange) && rtu::SpansGaps(block) && !m_session.m_mappedOnly) {
            // As many modules do, it refuses to read the gaps of its map: what is left is read
            // in runs of mapped registers.
            m_session.m_mappedOnly = true;
            return Pass::Again;
        }
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_reads[i].tried || !inBlock(*m_rows[i], block)) {
                continue;
            }
            if (!readOwn(i)) {
                return Pass::Stopped; // a field's own read went unanswered: the rest are not tried
            }
        }
        const rtu::ReadShapes learned = m_session.shapes();
        if (learned.mappedOnly != now.mappedOnly || learned.autoSendOff != now.autoSendOff) {
            return Pass::Again; // what was learned changes the shapes of the reads still to come
        }
        return Pass::Done;
    }

    Session& m_session;
    const std::vector<const regs::RegisterRow*>& m_rows;
    std::vector<FieldRead> m_reads;
    int m_retries;
    // Neighbouring fields of a refused block may share their own read: it is asked once.
    Answers m_asked;
};

std::vector<Session::FieldRead> Session::readMany(const std::vector<const regs::RegisterRow*>& rows, int retries) {
    return ManyReads(*this, rows, retries).Run();
}

Result Session::ReadEvery(const std::vector<const regs::RegisterRow*>& rows, std::vector<FieldValue>& values,
                          int retries) {
    values.clear();
    auto reads = ReadMany(rows, retries);
    for (auto& read : reads) {
        if (!read.result.ok()) {
            return read.result;
        }
        values.push_back(std::move(read.value));
    }
    return {};
}

Result Session::Write(const regs::RegisterRow& row, std::uint16_t word, int retries) {
    if (Result r = hearStationZero(); !r.ok()) {
        return r;
    }
    if (m_master.IsOpen() && m_master.Echo() == EchoMode::Auto && !m_master.Echoes() && !m_autoSend) {
        // A write's echo looks just like its answer, so a read must tell first whether the adapter
        // echoes; the read of automatic sending is short whatever the register, and is worth knowing.
        learnAutoSend(0);
    }
    const auto request = BuildRequestFrame(WriteText(m_station, row, word));
    const Exchange exchange = m_master.WriteRegister(m_station, row, word, m_timeoutMs, retries);
    if (exchange.status != Status::Ok) {
        if (row.reg == module::kRegAutoSend) {
            m_autoSend.reset(); // the module may have taken it
        }
        return ExchangeFailure(exchange, fieldName(row), m_station);
    }
    // The module echoes a write it took; the station byte of a broadcast comes back as its own.
    if (!std::equal(request->begin() + 1, request->end() - 2, exchange.reply.begin() + 1)) {
        return Failed(kExitRefused, Tr(msg::kEchoMismatch).arg(fieldName(row)));
    }
    if (row.reg == module::kRegAutoSend) {
        m_autoSend = word != 0;
    }
    return {};
}

Result Session::Encode(const regs::RegisterRow& row, std::string_view value, std::uint16_t& word) const {
    return EncodeSetting(row, value, word);
}

Result EncodeSetting(const regs::RegisterRow& row, std::string_view value, std::uint16_t& word) {
    const auto checked = EncodeField(row, value);
    if (!checked) {
        return Failed(kExitRefused, Tr(msg::kRefused).arg(fieldName(row), RefusalText(row, checked)));
    }
    word = *checked.value;
    return {};
}

Result Session::ReadId(std::uint16_t& id, int retries) {
    FieldValue value;
    Result result = Read(*regs::FindRegister(module::kRegId), value, retries);
    id = value.raw;
    return result;
}

namespace {

void traceLine(const std::string& port, std::string_view direction, const Bytes& bytes, std::string_view verdict) {
    // Started by the first line of any port: one clock for all of them.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    const std::string hex = GetHEXString(bytes);
    std::fprintf(stderr, "[%9.3f] %s%.*s %s%s%.*s\n", double(clock.nsecsElapsed()) / 1e9, port.c_str(),
                 int(direction.size()), direction.data(), hex.c_str(), hex.empty() ? "" : " ", int(verdict.size()),
                 verdict.data());
    std::fflush(stderr);
}

} // namespace

void TraceLine(std::string_view direction, const Bytes& bytes, std::string_view verdict) {
    traceLine({}, direction, bytes, verdict);
}

Master::Trace TraceOn(const QString& port) {
    return [named = "[" + port.toStdString() + "] "](std::string_view direction, const Bytes& bytes,
                                                      std::string_view verdict) {
        traceLine(named, direction, bytes, verdict);
    };
}

void ReportStats(const Diagnostics::Counters& seen, Output& out) {
    const std::pair<const char*, std::uint64_t> counts[] = {
        {"requests", seen.requests},   {"answers", seen.answers},      {"exceptions", seen.Exceptions()},
        {"timeouts", seen.timeOuts},   {"noise", seen.crcFailures},    {"echoes", seen.echoes},
        {"late", seen.lateDropped},    {"outside", seen.outside},      {"bytes-sent", seen.bytesSent},
        {"bytes-received", seen.bytesReceived}};
    QJsonObject stats;
    QStringList text;
    for (const auto& [name, count] : counts) {
        stats[QString::fromLatin1(name)] = double(count);
        text << QStringLiteral("%1=%2").arg(QString::fromLatin1(name)).arg(count);
    }
    out.Document()["stats"] = stats;
    if (!out.json()) {
        out.Note("stats: " + text.join(' '));
    }
}

QString FieldText(const FieldValue& value) {
    if (value.kind == Decoded::Kind::SensorFault) {
        return Tr(msg::kErrorWord);
    }
    const auto text = English() ? value.EnglishText() : value.Text();
    if (!text) {
        return QStringLiteral("? (%1 %2)").arg(Tr(msg::kNoEntry), hexWord(value.raw));
    }
    return QString::fromStdString(*text);
}

QString ShownEntry(const regs::RegisterRow& row, const QString& text) {
    const int position = row.entries.empty() ? -1 : EntryPosition(row, text.toStdString());
    const std::string_view english = position >= 0 ? EnglishEntry(row, std::size_t(position)) : std::string_view();
    if (english.empty()) {
        return text;
    }
    const std::string_view shown = English() ? english : row.entries[std::size_t(position)];
    return QString::fromUtf8(shown.data(), qsizetype(shown.size()));
}

} // namespace tvk58::cli
