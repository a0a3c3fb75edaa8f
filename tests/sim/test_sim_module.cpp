// The simulated module's rules on an injected clock: what it answers and refuses, its restart and
// reset window, automatic sending, drifting temperatures and the line rules of its port.
#include "sim_module.h"

#include <QTest>

using namespace tvk58;
using namespace tvk58::sim;

namespace {

// Turns hex text into a frame with its CRC appended; six bytes of text give eight. The result is
// dereferenced unchecked, so the text must be one that BuildRequestFrame accepts. Expected replies
// are built with it too.
Bytes request(std::string_view text) { return *BuildRequestFrame(text); }
// Gives silence a text of its own, so that a missing reply and a frame can be compared as strings
// and a failure shows which of them came.
QString hex(const std::optional<Bytes>& bytes) {
    return bytes ? QString::fromStdString(GetHEXString(*bytes)) : QStringLiteral("(nothing)");
}
// The data word of a one-register read reply.
int readWord(Module& m, std::string_view text, std::uint64_t now = 0) {
    const Heard heard = m.Hear(request(text), now);
    if (!heard.reply || heard.reply->size() != 7) {
        return -1;
    }
    // The high byte comes first: 00 EB gives 235.
    return ((*heard.reply)[3] << 8) | (*heard.reply)[4];
}

} // namespace

// Time is a number of milliseconds handed to the constructor and to each call, so the tests step
// over seconds without waiting. A test that needs several steps keeps one Module throughout,
// because written registers, drift and timers live in it.
class TestSimModule : public QObject {
    Q_OBJECT

private slots:
    void answers_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("reply"); // without CRC; empty: no reply

        // The default state, one register at a time.
        QTest::newRow("temperature 23.5") << "01 03 00 00 00 01" << "01 03 02 00 EB";
        QTest::newRow("station") << "01 03 00 01 00 01" << "01 03 02 00 01";
        QTest::newRow("speed position 9600") << "01 03 00 03 00 01" << "01 03 02 00 05";
        QTest::newRow("sensor K") << "01 03 00 07 00 01" << "01 03 02 00 10";
        QTest::newRow("auto-send off") << "01 03 00 0E 00 01" << "01 03 02 00 00";
        QTest::newRow("interval 1.0 s") << "01 03 00 0F 00 01" << "01 03 02 00 0A";
        QTest::newRow("hardware id") << "01 03 00 21 00 01" << "01 03 02 3A 7C";
        // 0x0444 is 1092, in tenths of an ohm: a PT100 has about 109.2 ohms at 23.5 degrees.
        QTest::newRow("resistance of PT100 at 23.5") << "01 03 00 50 00 01" << "01 03 02 04 44";
        QTest::newRow("setting mode off") << "01 03 01 0A 00 01" << "01 03 02 00 00";
        QTest::newRow("pwm prescaler") << "01 03 01 0e 00 01" << "01 03 02 00 48";
        // The auto-find probe: broadcast, five registers across the gap at 0x0002.
        QTest::newRow("probe") << "00 03 00 00 00 05" << "00 03 0A 00 EB 00 01 00 00 00 05 00 00";
        // A write to address 0 is answered like any other, with the request itself. FF F1 is -15,
        // an offset of -1.5.
        QTest::newRow("broadcast write echoed") << "00 06 00 04 FF F1" << "00 06 00 04 FF F1";
        QTest::newRow("write echoed") << "01 06 00 06 00 7F" << "01 06 00 06 00 7F";

        // Standard exceptions: function, address, value.
        QTest::newRow("function 04") << "01 04 00 00 00 01" << "01 84 01";
        // An exception reply repeats the function with its top bit set, then gives the code. A
        // read that starts in the gap is refused here, although the probe above may run across it.
        QTest::newRow("no register 0x0002") << "01 03 00 02 00 01" << "01 83 02";
        QTest::newRow("read past the map") << "01 03 02 30 00 02" << "01 83 02";
        QTest::newRow("read of 0 registers") << "01 03 00 00 00 00" << "01 83 03";
        // 125 registers are the most a reply can hold: 250 data bytes with 3 before them and 2 of
        // CRC make 255.
        QTest::newRow("read of 126 registers") << "01 03 00 00 00 7E" << "01 83 03";
        QTest::newRow("write a measurement") << "01 06 00 00 00 01" << "01 86 02";
        QTest::newRow("write unknown register") << "01 06 00 02 00 01" << "01 86 02";
        QTest::newRow("station 256") << "01 06 00 01 01 00" << "01 86 03";
        QTest::newRow("speed position 12") << "01 06 00 03 00 0C" << "01 86 03";
        QTest::newRow("sensor code 05") << "01 06 00 07 00 05" << "01 86 03";
        // 0x0080 is 128, one past the highest offset of 127. The lowest is -128, written as FF 80,
        // so the range is that of a signed byte held in a 16-bit register.
        QTest::newRow("calibration 12.8") << "01 06 00 04 00 80" << "01 86 03";
        QTest::newRow("interval 0") << "01 06 00 0F 00 00" << "01 86 03";
        // The 2 is the register value. Values 0 and 1 select what the automatic sending test calls
        // protocols 1 and 2.
        QTest::newRow("protocol 2") << "01 06 00 10 00 02" << "01 86 03";
        QTest::newRow("setting mode 2") << "01 06 01 0A 00 02" << "01 86 03";
        QTest::newRow("restart, wrong code") << "01 06 00 25 00 01" << "01 86 03";
        // The value has lost a byte but the CRC is right, so the module answers with an exception
        // instead of staying silent.
        QTest::newRow("short write") << "01 06 00 04 00" << "01 86 03";

        // Silence.
        QTest::newRow("other station") << "02 03 00 00 00 01" << "";
        QTest::newRow("too short") << "01" << "";
    }
    void answers() {
        QFETCH(QString, request);
        QFETCH(QString, reply);
        heardAs(ModuleConfig{}, request, reply);
    }
    // --strict-map: a read that touches one address outside the map is refused, wherever it is.
    void strictMap_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("reply");
        QTest::newRow("probe across 0x0002") << "00 03 00 00 00 05" << "00 83 02";
        // The read covers 0x0021 to 0x0025. The id at its start is readable by itself, as the last
        // row shows, so the refusal comes from the addresses after it.
        QTest::newRow("id with the restart code's gap") << "01 03 00 21 00 05" << "01 83 02";
        QTest::newRow("pwm value to the upper limit") << "01 03 01 A4 00 79" << "01 83 02";
        QTest::newRow("temperature and station") << "01 03 00 00 00 02" << "01 03 04 00 EB 00 01";
        // Seven registers give 14 data bytes, hence 0E. The third word, 00 FA, is the module
        // temperature of 25.0 at 0x0005.
        QTest::newRow("0x0003 to 0x0009") << "01 03 00 03 00 07"
                                          << "01 03 0E 00 05 00 00 00 FA 00 00 00 10 00 00 00 00";
        QTest::newRow("id alone") << "01 03 00 21 00 01" << "01 03 02 3A 7C";
    }
    void strictMap() {
        QFETCH(QString, request);
        QFETCH(QString, reply);
        ModuleConfig strict;
        strict.strictMap = true;
        heardAs(strict, request, reply);
    }

private:
    // Stands outside the slots sections because Qt Test would otherwise take it for a test. An
    // empty reply text means that silence is expected.
    void heardAs(const ModuleConfig& config, const QString& request, const QString& reply) {
        Module m(config, 0);
        // The parameter hides the helper of the same name, hence the leading colons.
        const Heard heard = m.Hear(::request(request.toStdString()), 10);
        const std::optional<Bytes> expected =
            reply.isEmpty() ? std::nullopt : std::optional(*BuildRequestFrame(reply.toStdString()));
        QCOMPARE(hex(heard.reply), hex(expected));
    }

private slots:
    void badCrcGetsNoReply() {
        Module m(ModuleConfig{}, 0);
        Bytes frame = request("01 03 00 00 00 01");
        // The request takes bytes 0 to 5, so bytes 6 and 7 are the CRC. A single flipped bit there
        // must be enough for silence.
        frame[6] ^= 0x01;
        QVERIFY(!m.Hear(frame, 0).reply);
        std::swap(frame[6], frame[7]);
        QVERIFY(!m.Hear(frame, 0).reply);
    }

    // Whatever arrives on the line, the module either stays silent or sends a well-formed frame.
    void anyBytesAreSafe() {
        // One module hears all the frames, so whatever an accepted write changes stays in force
        // for the frames after it.
        Module m(ModuleConfig{}, 0);
        // The fixed seed gives the same frames on every run, so a failure can be repeated.
        std::minstd_rand random(11);
        for (int i = 0; i < 20000; ++i) {
            Bytes frame(random() % 40);
            for (auto& b : frame) {
                b = std::uint8_t(random());
            }
            // Odd passes get a valid CRC and go to station 1 (i = 1) or to the broadcast address
            // (i = 3) in turn. Even passes stay raw and mostly end at the CRC check. Lengths run
            // from 0 to 39 before the CRC is added.
            if (!frame.empty() && (i & 1)) {
                frame[0] = std::uint8_t(i & 2 ? 0 : 1); // reach the function decoding
                frame = AppendCRC(frame);
            }
            const Heard heard = m.Hear(frame, std::uint64_t(i));
            if (heard.reply) {
                QVERIFY(CheckCRC(*heard.reply));
                QVERIFY(heard.reply->size() <= 255);
            }
        }
    }

    void writesChangeTheState() {
        Module m(ModuleConfig{}, 0);
        QVERIFY(m.Hear(request("01 06 00 04 FF F1"), 0).reply);
        // The word is compared unsigned: -15 reads back as 0xFFF1.
        QCOMPARE(readWord(m, "01 03 00 04 00 01"), 0xFFF1);
        QVERIFY(m.Hear(request("01 06 01 0A 00 01"), 0).reply);
        QCOMPARE(readWord(m, "01 03 01 0A 00 01"), 1);
        QVERIFY(m.Hear(request("01 06 01 A4 FF FF"), 0).reply);
        QCOMPARE(readWord(m, "01 03 01 A4 00 01"), 0xFFFF);
    }

    void temperaturesDriftNearTheirStart_data() {
        QTest::addColumn<int>("start");
        QTest::newRow("default 23.5") << int(kProcessTemperatureStart);
        // A negative start checks the sign on its way through the 16-bit register: -1234 travels
        // as 0xFB2E and is cast back.
        QTest::newRow("below zero, -123.4") << -1234;
    }
    void temperaturesDriftNearTheirStart() {
        QFETCH(int, start);
        ModuleConfig config;
        config.seed = 7;
        config.temperature = std::int16_t(start);
        Module m(config, 0);
        int previous = std::int16_t(readWord(m, "01 03 00 00 00 01"));
        // The first sample is the start value itself; drift begins with the second.
        QCOMPARE(previous, start);
        for (int i = 0; i < 500; ++i) {
            // The time stays at 0 throughout, so it is the reading that moves the temperature, not
            // the clock.
            const int t = std::int16_t(readWord(m, "01 03 00 00 00 01"));
            QVERIFY2(t != previous, "repeated reads differ");
            // The limit is measured from the start value and not from the previous sample, so 500
            // small steps cannot add up to a long walk.
            QVERIFY(t >= start - kDriftSpan && t <= start + kDriftSpan);
            previous = t;
        }
        const int module = readWord(m, "01 03 00 05 00 01");
        QVERIFY(module >= 245 && module <= 255);
    }

    // --settle-after N: the process temperature moves for N samples after its start value, then
    // holds where it came to; the module temperature drifts on.
    void aSettlingSensorHoldsAfterItsDrift_data() {
        QTest::addColumn<int>("drifts");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("five") << 5;
    }
    void aSettlingSensorHoldsAfterItsDrift() {
        QFETCH(int, drifts);
        ModuleConfig config;
        config.seed = 3;
        config.settleAfter = drifts;
        Module m(config, 0);
        int previous = std::int16_t(readWord(m, "01 03 00 00 00 01"));
        // The start value does not count as a drift. With five drifts, read 1 gives the start,
        // reads 2 to 6 move, and the 20 reads after them repeat the value of read 6.
        QCOMPARE(previous, int(kProcessTemperatureStart));
        for (int i = 0; i < drifts; ++i) {
            const int t = std::int16_t(readWord(m, "01 03 00 00 00 01"));
            QVERIFY2(t != previous, "a drifting sample moves");
            previous = t;
        }
        int module = readWord(m, "01 03 00 05 00 01");
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(int(std::int16_t(readWord(m, "01 03 00 00 00 01"))), previous);
            // Read in turn with the process temperature, to show that holding the one does not
            // hold the other.
            const int now = readWord(m, "01 03 00 05 00 01");
            QVERIFY2(now != module, "the module temperature drifts on");
            module = now;
        }
    }

    void aSteadyUnitWithItsOwnId() {
        ModuleConfig config;
        config.id = 0x1234;
        config.temperature = -123;
        config.steady = true;
        Module m(config, 0);
        QCOMPARE(readWord(m, "01 03 00 21 00 01"), 0x1234);
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(std::int16_t(readWord(m, "01 03 00 00 00 01")), std::int16_t(-123));
            QCOMPARE(readWord(m, "01 03 00 05 00 01"), int(kModuleTemperatureStart));
        }
    }

    // The module reports the sensor's reading plus the calibration offset (tenths), as a real one
    // does; the resistance is what the sensor measures and stays as it is.
    void calibrationIsAddedToTheReading_data() {
        QTest::addColumn<bool>("fault");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("value");
        QTest::newRow("sensor +0.3") << false << "01 06 00 04 00 03" << "01 03 00 00 00 01" << 238;
        // FF 80 is -128, so 235 becomes 107.
        QTest::newRow("sensor -12.8") << false << "01 06 00 04 FF 80" << "01 03 00 00 00 01" << 107;
        // A read at the broadcast address carries the offset too: FF FE is -2, and 235 becomes
        // 233.
        QTest::newRow("sensor, in the probe's read") << false << "01 06 00 04 FF FE" << "00 03 00 00 00 01" << 233;
        QTest::newRow("cold junction +0.5") << false << "01 06 00 06 00 05" << "01 03 00 05 00 01" << 255;
        QTest::newRow("cold junction -0.1") << false << "01 06 00 06 FF FF" << "01 03 00 05 00 01" << 249;
        QTest::newRow("sensor offset leaves the module temperature")
            << false << "01 06 00 04 00 05" << "01 03 00 05 00 01" << 250;
        // An offset of 12.7 would show clearly in the temperature, yet the resistance stays at its
        // 1092.
        QTest::newRow("sensor offset leaves the resistance") << false << "01 06 00 04 00 7F" << "01 03 00 50 00 01" << 1092;
        // The mark is a code and not a temperature; adding the offset would turn it into 0xF803.
        QTest::newRow("the error mark stays the mark") << true << "01 06 00 04 00 03" << "01 03 00 00 00 01" << 0xF800;
    }
    void calibrationIsAddedToTheReading() {
        QFETCH(bool, fault);
        QFETCH(QString, write);
        QFETCH(QString, read);
        QFETCH(int, value);
        ModuleConfig config;
        // Without drift the sum can be checked exactly, and two reads can be expected to agree.
        config.steady = true;
        config.sensorFault = fault;
        Module m(config, 0);
        QVERIFY(m.Hear(request(write.toStdString()), 0).reply);
        QCOMPARE(readWord(m, read.toStdString()), value);
        // The second read shows that the offset is added to each reading afresh and does not pile
        // up in the stored temperature.
        QCOMPARE(readWord(m, read.toStdString()), value);
    }

    void sensorFaultReadsTheErrorMark() {
        ModuleConfig config;
        config.sensorFault = true;
        Module m(config, 0);
        QCOMPARE(readWord(m, "01 03 00 00 00 01"), 0xF800);
        QCOMPARE(readWord(m, "01 03 00 00 00 01"), 0xF800);
    }

    void restartAppliesTheWrittenLine() {
        Module m(ModuleConfig{}, 0);
        // Station 7, speed position 6, parity 2 and stop bits 1. After the restart they come out
        // as station 7, 19200, odd parity and two stop bits.
        for (const char* write : {"01 06 00 01 00 07", "01 06 00 03 00 06", "01 06 00 08 00 02", "01 06 00 09 00 01"}) {
            QVERIFY(m.Hear(request(write), 100).reply);
        }
        // Written, not yet in force: station 1 still answers at 9600 8N1.
        QCOMPARE(readWord(m, "01 03 00 01 00 01", 100), 7);
        QCOMPARE(m.Line(), LineSettings{});

        const Heard restart = m.Hear(request("01 06 00 25 A5 5A"), 200);
        QCOMPARE(hex(restart.reply), hex(request("01 06 00 25 A5 5A")));
        // One millisecond before the silence ends, neither the old station nor the new one
        // answers.
        QVERIFY(!m.Hear(request("01 03 00 00 00 01"), 200 + kRestartSilenceMs - 1).reply);
        QVERIFY(!m.Hear(request("07 03 00 00 00 01"), 200 + kRestartSilenceMs - 1).reply);

        // The first moment at which the module hears again; the silence does not include it. From
        // here on only the new station counts, and station 1 gets no answer.
        const std::uint64_t up = 200 + kRestartSilenceMs;
        QVERIFY(!m.Hear(request("01 03 00 00 00 01"), up).reply);
        QCOMPARE(readWord(m, "07 03 00 01 00 01", up), 7);
        QCOMPARE(int(m.Station()), 7);
        QCOMPARE(m.Line(), (LineSettings{19200, Parity::Odd, 2}));
    }

    // A unit that does not verify: the code is taken, and the old line and station stay in force.
    void aUnitThatIgnoresTheRestart() {
        ModuleConfig config;
        config.ignoreRestart = true;
        Module m(config, 0);
        QVERIFY(m.Hear(request("01 06 00 01 00 07"), 100).reply);
        // The echo is the same as that of a unit which does restart, so a master cannot tell the
        // two apart by this reply.
        QCOMPARE(hex(m.Hear(request("01 06 00 25 A5 5A"), 200).reply), hex(request("01 06 00 25 A5 5A")));
        QCOMPARE(readWord(m, "01 03 00 01 00 01", 201), 7); // not deaf, the new station only stored
        // Nothing is scheduled, so no restart is pending that could still take the new line into
        // force.
        QVERIFY(!m.NextDue());
        // Past the moment at which a restarting unit would be up again, so a restart that was
        // merely delayed would show here.
        const std::uint64_t later = 200 + kRestartSilenceMs + 1;
        QVERIFY(!m.Hear(request("07 03 00 01 00 01"), later).reply);
        QCOMPARE(readWord(m, "01 03 00 01 00 01", later), 7);
        QCOMPARE(int(m.Station()), 1);
        QCOMPARE(m.Line(), LineSettings{});
    }

    void resetOnlyWithinTwoSecondsOfAStart() {
        ModuleConfig config;
        config.station = 5;
        // Neither the station nor the line is at its default, so a reset shows in both.
        config.line = LineSettings{19200, Parity::None, 2};
        Module late(config, 0);
        // One millisecond too late, the right reset code is refused as a bad value and changes
        // nothing.
        QCOMPARE(hex(late.Hear(request("05 06 01 09 5A A5"), kResetWindowMs + 1).reply), hex(request("05 86 03")));
        QCOMPARE(int(late.Station()), 5);

        // A restart opens the window again.
        QVERIFY(late.Hear(request("05 06 00 25 A5 5A"), 5000).reply);
        const std::uint64_t up = 5000 + kRestartSilenceMs;
        // The window is counted from the end of the restart's silence, and its last millisecond
        // still belongs to it.
        const Heard reset = late.Hear(request("00 06 01 09 5A A5"), up + kResetWindowMs);
        QCOMPARE(hex(reset.reply), hex(request("00 06 01 09 5A A5")));
        // Unlike written line settings, a reset needs no restart: station and line change at once,
        // and station 1 answers in the same millisecond. The registers go back as well, to speed
        // position 5 (9600) and parity 0.
        QCOMPARE(int(late.Station()), 1);
        QCOMPARE(late.Line(), LineSettings{});
        QCOMPARE(readWord(late, "01 03 00 03 00 01", up + kResetWindowMs), 5);
        QCOMPARE(readWord(late, "01 03 00 08 00 01", up + kResetWindowMs), 0);
    }

    void autoSendEveryInterval_data() {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<int>("length");
        // The frame has 5 bytes around its data: 2 data bytes make 7, and three registers with 6
        // data bytes make 11.
        QTest::newRow("protocol 1: temperature") << "00 00" << 7;
        QTest::newRow("protocol 2: temperature, module temperature, resistance") << "00 01" << 11;
    }
    void autoSendEveryInterval() {
        QFETCH(QString, protocol);
        QFETCH(int, length);
        Module m(ModuleConfig{}, 0);
        QVERIFY(m.Hear(request("01 06 00 10 " + protocol.toStdString()), 0).reply);
        QVERIFY(m.Hear(request("01 06 00 0F 00 05"), 0).reply); // 0.5 s
        QVERIFY(m.Hear(request("01 06 00 04 00 02"), 0).reply); // +0.2: the frames carry it
        // While sending is off, a poll gives nothing however late it comes. It leaves no trace
        // either, as the test goes on at 1000.
        QVERIFY(!m.Poll(10000));
        QVERIFY(m.Hear(request("01 06 00 0E 00 01"), 1000).reply);
        // The interval runs from the moment sending is switched on: 1000 plus 500 ms.
        QCOMPARE(m.NextDue(), std::optional<std::uint64_t>(1500));
        QVERIFY(!m.Poll(1499));
        const auto frame = m.Poll(1500);
        QVERIFY(frame && CheckCRC(*frame));
        QCOMPARE(int(frame->size()), length);
        QCOMPARE(int((*frame)[0]), 1);
        QCOMPARE(int((*frame)[1]), 3);
        // An automatic frame has the form of a reply to a read, with the count of data bytes in
        // third place: 2 or 6.
        QCOMPARE(int((*frame)[2]), length - 5);
        // 235 plus the offset of 2. The module is not steady here, so this holds only because no
        // temperature was sampled before; a read of it further up would make the value drift.
        QCOMPARE((*frame)[3] << 8 | (*frame)[4], 237);
        QVERIFY(!m.Poll(1999));
        QVERIFY(m.Poll(2000));
        // A late poll sends one frame, not a burst.
        QVERIFY(m.Poll(9000));
        QVERIFY(!m.Poll(9001));
        QVERIFY(m.Hear(request("01 06 00 0E 00 00"), 9100).reply);
        QVERIFY(!m.Poll(20000));
        // Switching off also clears the due time, so a caller that sleeps until NextDue has
        // nothing left to wait for.
        QVERIFY(!m.NextDue());
    }

    void understandsOnlyItsOwnLine() {
        const LineSettings line{19200, Parity::Odd, 2};
        // The second argument is the master's side: speed, whether parity is on, whether there are
        // two stop bits. Each refusal below changes just one of the three.
        QVERIFY(Understands(line, {19200, true, true}));
        QVERIFY(!Understands(line, {9600, true, true}));
        QVERIFY(!Understands(line, {19200, false, true}));
        QVERIFY(!Understands(line, {19200, true, false}));
        // 1.5 stop bits pair with a master at 2; none and even look alike on a pseudo-terminal.
        QVERIFY(Understands({9600, Parity::Even, 1}, {9600, true, false}));
        QVERIFY(Understands({9600, Parity::None, 0}, {9600, false, false}));
    }
};

// Builds a main without a GUI, so the test needs no display. The include after it is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSimModule)
#include "test_sim_module.moc"
