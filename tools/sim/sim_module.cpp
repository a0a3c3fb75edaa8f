/*
 * Answers Modbus-RTU requests from a register bank and produces frames of its own, driven entirely
 * by the times its caller passes in. Hear and Poll both call advance first, so a restart that has
 * run out is completed before anything else is decided. Requests go from Hear to read or write; a
 * read may move a temperature, while Value gives the current number without moving it. Station and
 * line exist twice: writes change the bank, and the live copies in m_station and m_line follow at
 * the end of a restart or at the reset code.
 */
#include "sim_module.h"

#include "values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tvk58::sim {

namespace {

using regs::Encode;

std::uint16_t word(std::uint8_t high, std::uint8_t low) { return std::uint16_t((high << 8) | low); }

// High byte first, the same order in which word() puts a request's bytes together.
void push(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(std::uint8_t(value >> 8));
    bytes.push_back(std::uint8_t(value & 0xFF));
}

std::uint8_t baudPosition(std::int32_t baud) {
    for (std::size_t i = 0; i < module::kBaudEntries.size(); ++i) {
        if (module::BaudOfPosition(int(i)) == baud) {
            return std::uint8_t(i);
        }
    }
    return 5; // 9600; the caller checks the speed against the list
}

std::string hex16(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Resistance of a PT100 at t tenths of a degree (IEC 60751 above 0 degrees), in tenths of an ohm.
std::uint16_t pt100Tenths(std::int16_t tenths) {
    const double t = tenths / 10.0;
    const double ohms = 100.0 * (1.0 + 3.9083e-3 * t - 5.775e-7 * t * t);
    // For example, 235 tenths gives 109.15 ohms and is returned as 1092. The clamp comes before
    // the cast so that the result fits the register's 16 bits.
    return std::uint16_t(std::lround(std::clamp(ohms * 10.0, 0.0, 65535.0)));
}

} // namespace

std::string Describe(const LineSettings& line) {
    static constexpr char kParity[] = {'N', 'O', 'E'};
    static constexpr std::string_view kStop[] = {"1", "1.5", "2"};
    // The remainders keep both indexes inside their tables, whatever values the line holds.
    return std::to_string(line.baud) + " 8" + kParity[std::size_t(line.parity) % 3] +
           std::string(kStop[line.stopPosition % 3]);
}

int BitsPerCharacter(const LineSettings& line) {
    return RtuBitsPerCharacter(line.parity != Parity::None, TwoStopBits(line));
}

std::uint32_t FrameSilenceUs(const LineSettings& line) { return RtuFrameSilenceUs(line.baud, BitsPerCharacter(line)); }

bool Understands(const LineSettings& line, const ObservedLine& master) {
    return master.speed == std::uint32_t(line.baud) && master.twoStopBits == TwoStopBits(line) &&
           master.parityOdd == (line.parity == Parity::Odd);
}

Module::Module(const ModuleConfig& config, std::uint64_t nowMs)
    : m_station(config.station), m_line(config.line), m_sensorFault(config.sensorFault), m_steady(config.steady),
      m_ignoreRestart(config.ignoreRestart), m_temperature{config.temperature, config.temperature, true, config.settleAfter},
      m_random(config.seed == 0 ? 1 : config.seed), m_refusedReads(config.refusedReads), m_strictMap(config.strictMap) {
    // The bank begins as zeros, so a register not set here starts at 0, automatic sending among
    // them. started() must come after these lines, because schedule() takes its switch and
    // interval from the bank.
    slot(module::kRegStation) = config.station;
    slot(module::kRegBaud) = baudPosition(config.line.baud);
    slot(module::kRegSensorType) = 0x10; // K
    slot(module::kRegStopBits) = config.line.stopPosition;
    slot(module::kRegParity) = std::uint16_t(config.line.parity);
    slot(module::kRegAutoSendInterval) = 10; // 1.0 s
    slot(module::kRegAutoSendProtocol) = 0;  // the first protocol of the list
    slot(module::kRegId) = config.id;
    slot(module::kRegDeAdvance) = 10;
    slot(module::kRegDeDelay) = 10;
    slot(module::kRegPwmPrescaler) = 72;
    slot(module::kRegPwmUpperTemperature) = 1000; // 100.0
    started(nowMs);
}

// The bank runs parallel to regs::kRegisters: indexOf() takes a row's offset in that table, so the
// row must be the table's own entry and not a copy of it.
std::uint16_t& Module::slot(std::uint16_t reg) {
    const regs::RegisterRow* row = regs::FindRegister(reg);
    // Only the module's own constants reach here, and each names a row of the table.
    return m_bank[indexOf(*row)];
}

std::uint16_t Module::stored(std::uint16_t reg) const { return m_bank[indexOf(*regs::FindRegister(reg))]; }

// The offset is kept as a raw word and read back as signed: a reading of 235 with 0xFFF6 (-10) in
// the register gives 225.
std::uint16_t Module::calibrated(std::int16_t reading, std::uint16_t calibrationReg) const {
    // The options keep readings far enough inside the word that an offset cannot wrap them.
    return std::uint16_t(reading + std::int16_t(stored(calibrationReg)));
}

std::optional<std::uint16_t> Module::Value(std::uint16_t reg) const {
    const regs::RegisterRow* row = regs::FindRegister(reg);
    if (!row) {
        return std::nullopt;
    }
    switch (reg) {
    case module::kRegTemperature:
        // The error mark replaces the whole reading; no calibration is added to it, so a master
        // sees exactly the mark.
        return m_sensorFault ? std::uint16_t(module::kSensorErrorMark)
                             : calibrated(m_temperature.value, module::kRegSensorCalibration);
    case module::kRegModuleTemperature:
        return calibrated(m_moduleTemperature.value, module::kRegColdJunctionCalibration);
    // What the sensor measures: the calibration corrects the temperature, not the resistance.
    case module::kRegResistance: return pt100Tenths(m_temperature.value);
    default: return m_bank[indexOf(*row)];
    }
}

// The first sample gives the start value and uses up no drift. With driftsLeft at 2, the next two
// samples move and later ones repeat the last value; -1 is never counted down, so the drift does
// not end.
std::int16_t Module::sample(Drifting& t) {
    if (t.fresh || m_steady || t.driftsLeft == 0) {
        t.fresh = false;
        return t.value;
    }
    if (t.driftsLeft > 0) {
        --t.driftsLeft;
    }
    // Both temperatures draw from the same generator, so for a given seed the path of one depends
    // on how often the other is sampled.
    int step = (m_random() & 1) ? 1 : -1;
    // At the edge the drawn direction is overruled: with a centre of 235 and a span of 5, a value
    // of 240 goes to 239 next, and 230 goes to 231.
    if (t.value >= t.centre + kDriftSpan) {
        step = -1;
    } else if (t.value <= t.centre - kDriftSpan) {
        step = 1;
    }
    t.value = std::int16_t(t.value + step);
    return t.value;
}

// Only the two temperature registers take a drift step. The resistance is worked out from the
// process temperature last sampled. The register must be in the table, as the result of Value() is
// used without a check.
std::uint16_t Module::readRegister(std::uint16_t reg) {
    switch (reg) {
    case module::kRegTemperature: sample(m_temperature); break;
    case module::kRegModuleTemperature: sample(m_moduleTemperature); break;
    default: break;
    }
    return *Value(reg);
}

// Only the low byte counts, in tenths of a second, and 0 is taken as 1: 10 gives 1000 ms, 0x0100
// gives 100 ms. The result is never 0, so Poll can always move its next time forward.
std::uint64_t Module::intervalMs() const {
    return std::max<std::uint64_t>(1, Value(module::kRegAutoSendInterval).value_or(10) & 0xFF) * 100;
}

// The count begins anew at nowMs, so a write to either automatic sending register puts the next
// frame one full interval after that write.
void Module::schedule(std::uint64_t nowMs) {
    m_nextAutoSend.reset();
    if (Value(module::kRegAutoSend) == 1) {
        m_nextAutoSend = nowMs + intervalMs();
    }
}

void Module::started(std::uint64_t nowMs) {
    m_startedAt = nowMs;
    schedule(nowMs);
}

void Module::advance(std::uint64_t nowMs) {
    if (!m_restartUntil || nowMs < *m_restartUntil) {
        return;
    }
    // Coming up again: the settings written before the restart take effect now.
    const std::uint64_t upAt = *m_restartUntil;
    m_restartUntil.reset();
    m_station = std::uint8_t(slot(module::kRegStation));
    m_line.baud = module::BaudOfPosition(slot(module::kRegBaud));
    m_line.parity = Parity(slot(module::kRegParity));
    m_line.stopPosition = std::uint8_t(slot(module::kRegStopBits));
    slot(module::kRegSettingMode) = 0;
    // Counted from the moment the restart ended and not from this call, so the reset window and
    // the sending rhythm do not shift when the caller comes late.
    started(upAt);
}

Bytes Module::reply(Bytes body) const { return AppendCRC(std::move(body)); }

// The high bit of the function code marks an exception: function 0x03 is answered with 0x83. The
// request must hold at least two bytes, which Hear has checked.
Bytes Module::exception(const Bytes& request, Exception code) const {
    return reply({request[0], std::uint8_t(request[1] | 0x80), std::uint8_t(code)});
}

Heard Module::Hear(const Bytes& frame, std::uint64_t nowMs) {
    advance(nowMs);
    if (Restarting(nowMs)) {
        return {std::nullopt, "restarting"};
    }
    // Station, function and the two CRC bytes are the least a frame can hold; the lines below
    // index the first two without another check.
    if (frame.size() < 4) {
        return {std::nullopt, "too short"};
    }
    if (!CheckCRC(frame)) {
        return {std::nullopt, "bad CRC"};
    }
    if (frame[0] != m_station && frame[0] != module::kBroadcastStation) {
        return {std::nullopt, "for station " + std::to_string(frame[0])};
    }
    // Damaged frames and those for other stations have met silence above. An exception goes out
    // only for an intact frame that is addressed to this module.
    switch (frame[1]) {
    case module::kFnReadHolding: return read(frame);
    case module::kFnWriteSingle: return write(frame, nowMs);
    default: return {exception(frame, Exception::IllegalFunction), "unknown function"};
    }
}

Heard Module::read(const Bytes& frame) {
    if (frame.size() != 8) {
        return {exception(frame, Exception::IllegalValue), "malformed read"};
    }
    const std::uint32_t start = word(frame[2], frame[3]);
    const std::uint32_t count = word(frame[4], frame[5]);
    // With 125 registers the reply carries 250 data bytes, which still fit its one-byte length
    // field.
    if (count < 1 || count > 125) {
        return {exception(frame, Exception::IllegalValue), "count " + std::to_string(count)};
    }
    // Worked out in 32 bits, so a start of 0xFFFF with a count of 2 gives 0x10000 and is refused
    // below, instead of wrapping round to register 0.
    const std::uint32_t last = start + count - 1;
    // A read may span the gaps between registers of the map (they read 0), but must begin and end
    // on registers the module has: the auto-find probe reads 0x0000 to 0x0004 in one go.
    if (last > 0xFFFF || !regs::FindRegister(std::uint16_t(start)) || !regs::FindRegister(std::uint16_t(last))) {
        return {exception(frame, Exception::IllegalAddress), "no register " + hex16(std::uint16_t(start))};
    }
    if (m_strictMap) {
        for (std::uint32_t reg = start; reg <= last; ++reg) {
            if (!regs::FindRegister(std::uint16_t(reg))) {
                return {exception(frame, Exception::IllegalAddress), "no register " + hex16(std::uint16_t(reg))};
            }
        }
    }
    // Start and count must both match: refusing 5 registers from 0 still lets a read of 4 from 0
    // through.
    if (std::find(m_refusedReads.begin(), m_refusedReads.end(), std::pair{std::uint16_t(start), std::uint16_t(count)}) !=
        m_refusedReads.end()) {
        return {exception(frame, Exception::IllegalAddress), "refused block " + hex16(std::uint16_t(start)) + " x" + std::to_string(count)};
    }
    Bytes body{frame[0], frame[1], std::uint8_t(2 * count)};
    // All refusals have returned by now, so a refused read moves no temperature.
    for (std::uint32_t reg = start; reg <= last; ++reg) {
        push(body, regs::FindRegister(std::uint16_t(reg)) ? readRegister(std::uint16_t(reg)) : 0);
    }
    return {reply(std::move(body)), "read " + hex16(std::uint16_t(start)) + " x" + std::to_string(count)};
}

// An empty result lets the write go on. The row's first setting decides how the value is judged;
// the second matters only for Fixed, where it can add another accepted value.
std::optional<Exception> Module::refuseWrite(const regs::RegisterRow& row, std::uint16_t value,
                                             std::uint64_t nowMs) const {
    const regs::Setting& set = row.set[0];
    bool ok = true;
    switch (set.encoding) {
    case Encode::None: return Exception::IllegalAddress; // a measurement: read only
    case Encode::Tenths:
    case Encode::WholeNumber:
    case Encode::SignedWord: ok = WordInRange(row, value); break;
    case Encode::ListPosition:
    case Encode::ProtocolPosition: ok = value < row.entries.size(); break;
    // The range is tested before the cast, which would otherwise cut 0x0110 down to 0x10 and judge
    // it as that code.
    case Encode::SensorTypeCode: ok = value <= 0xFF && module::SensorPositionOfCode(std::uint8_t(value)) >= 0; break;
    case Encode::Fixed:
        ok = value == set.fixedValue || (row.set[1].encoding != Encode::None && value == row.set[1].fixedValue);
        if (row.reg == module::kRegReset) {
            // The last millisecond still counts: after a start at 1000, the code is taken up to
            // and including 3000. The subtraction is unsigned, so nowMs must not lie before
            // m_startedAt.
            ok = ok && nowMs - m_startedAt <= kResetWindowMs;
        }
        break;
    }
    return ok ? std::nullopt : std::optional(Exception::IllegalValue);
}

Heard Module::write(const Bytes& frame, std::uint64_t nowMs) {
    if (frame.size() != 8) {
        return {exception(frame, Exception::IllegalValue), "malformed write"};
    }
    const std::uint16_t reg = word(frame[2], frame[3]);
    const std::uint16_t value = word(frame[4], frame[5]);
    const regs::RegisterRow* row = regs::FindRegister(reg);
    if (!row) {
        return {exception(frame, Exception::IllegalAddress), "no register " + hex16(reg)};
    }
    if (const auto refused = refuseWrite(*row, value, nowMs)) {
        return {exception(frame, *refused), "refused " + hex16(value) + " for " + hex16(reg)};
    }
    // The echo is the request itself; it goes out on the line the request came with, even when
    // the write resets that line.
    Heard heard{frame, "wrote " + hex16(value) + " to " + hex16(reg)};

    switch (reg) {
    case module::kRegRestart:
        if (m_ignoreRestart) {
            heard.note = "restart code taken and ignored";
            break;
        }
        // The echo of this request still goes out, but from now on Hear stays silent and Poll
        // sends nothing until advance() finds this time reached.
        m_restartUntil = nowMs + kRestartSilenceMs;
        m_nextAutoSend.reset();
        heard.note = "restarting";
        break;
    case module::kRegReset:
        // Bank and live copies change together here, as no restart follows to carry the one over
        // to the other. The other registers keep their values.
        slot(module::kRegStation) = 1;
        slot(module::kRegBaud) = baudPosition(9600);
        slot(module::kRegParity) = std::uint16_t(Parity::None);
        slot(module::kRegStopBits) = 0;
        m_station = 1;
        m_line = LineSettings{};
        heard.note = "line reset to " + Describe(m_line) + ", station 1";
        break;
    default:
        // A new station, speed, parity or stop setting is only stored here. The module goes on
        // listening with the old ones until advance() completes a restart.
        m_bank[indexOf(*row)] = value;
        if (reg == module::kRegAutoSend || reg == module::kRegAutoSendInterval) {
            schedule(nowMs);
        }
        break;
    }
    return heard;
}

// The frame has the form of a reply to a register read, with one word or three. The temperature is
// sampled first, so the resistance sent after it belongs to the same sample.
Bytes Module::autoSendFrame() {
    const std::uint16_t temperature = readRegister(module::kRegTemperature);
    if (slot(module::kRegAutoSendProtocol) == 0) {
        Bytes body{m_station, module::kFnReadHolding, 2};
        push(body, temperature);
        return reply(std::move(body));
    }
    Bytes body{m_station, module::kFnReadHolding, 6};
    push(body, temperature);
    push(body, readRegister(module::kRegModuleTemperature));
    push(body, readRegister(module::kRegResistance));
    return reply(std::move(body));
}

std::optional<Bytes> Module::Poll(std::uint64_t nowMs) {
    advance(nowMs);
    if (Restarting(nowMs) || !m_nextAutoSend || nowMs < *m_nextAutoSend) {
        return std::nullopt;
    }
    // A late poll sends once and takes up the rhythm from now, rather than a burst to catch up.
    *m_nextAutoSend += intervalMs();
    // With an interval of 1000 and a frame due at 5000, a poll at 5030 sets the next to 6000 and
    // keeps the rhythm; a poll at 7200 finds 6000 already past and sets 8200.
    if (*m_nextAutoSend <= nowMs) {
        m_nextAutoSend = nowMs + intervalMs();
    }
    return autoSendFrame();
}

// While a restart is pending its end is the next event, though Poll may return no frame then: that
// call is what brings the module up again. The time given may already have passed.
std::optional<std::uint64_t> Module::NextDue() const {
    if (m_restartUntil) {
        return m_restartUntil;
    }
    return m_nextAutoSend;
}

} // namespace tvk58::sim
