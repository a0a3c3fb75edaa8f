// Sample words written and read back through the real simulator on a paced line
// (tvk58-sim --line-time, every character in its own time) at 9600 and 115200 bit/s, by the
// command line's master, in every block shape the command line reads that holds a register taking
// any word (the PWM value and the PWM temperatures): the edge words, words whose answer holds a
// frame with a correct CRC inside it, and random ones. Every one of the 65,536 words goes through
// the engine itself in tests/serial/test_exchange_words.cpp; on the real line that would take
// hours at 9600.
#include "modbus_master.h"
#include "paced_words.h"
#include "qt_serial_layer.h"
#include "sim_pace.h"

#include <QTest>

using namespace tvk58;
using tvk58::rtu::Status;

namespace {

constexpr std::uint8_t kStation = 1;
constexpr std::array<std::uint16_t, 3> kAnyWord = {module::kRegPwmValue, module::kRegPwmUpperTemperature,
                                                   module::kRegPwmLowerTemperature};

bool holds(const rtu::ReadBlock& b, std::uint16_t reg) { return reg >= b.first && reg < b.first + b.count; }

} // namespace

class TestPacedWords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!test::PacedLine()) {
            QSKIP("the paced line is this test's subject: run once, in the paced case");
        }
    }

    void sampleWordsComeBackAsThemselves_data() {
        QTest::addColumn<int>("baud");
        QTest::newRow("9600") << 9600;
        QTest::newRow("115200") << 115200;
    }
    void sampleWordsComeBackAsThemselves() {
        QFETCH(int, baud);
        test::SimProcess sim;
        QVERIFY(sim.start({"--line-time", "--steady", "--latency", "1", "--baud", QString::number(baud)}));
        PortMap map;
        map.Set(1, sim.path().toStdString());
        rtu::Master master(std::make_shared<QtSerialLayer>(map));
        QCOMPARE(master.Open(rtu::Line{1, baud, 0, 1}), 0);

        std::vector<rtu::ReadBlock> shapes;
        for (const auto& b : test::CliReadShapes()) {
            if (std::any_of(kAnyWord.begin(), kAnyWord.end(), [&](std::uint16_t r) { return holds(b, r); })) {
                shapes.push_back(b);
            }
        }
        // The PWM value's own read (121 registers from 0x01A4), the PWM temperatures' (21 from 0x021C),
        // which read --all and dump use too.
        QVERIFY(shapes.size() >= 2);
        const rtu::ReadBlock pwm = rtu::UnambiguousRead(module::kRegPwmValue);
        const auto answerOf = [&](std::uint16_t w) {
            Bytes body{kStation, module::kFnReadHolding, std::uint8_t(2 * pwm.count)};
            body.resize(3 + 2 * std::size_t(pwm.count), 0);
            const std::size_t at = 3 + 2 * std::size_t(module::kRegPwmValue - pwm.first);
            body[at] = std::uint8_t(w >> 8);
            body[at + 1] = std::uint8_t(w & 0xFF);
            return AppendCRC(body);
        };
        std::vector<std::uint16_t> words = test::SampleWords(answerOf, 12, 12, std::uint32_t(baud));
        while (words.size() % kAnyWord.size() != 0) {
            words.push_back(std::uint16_t(words.size() * 7919));
        }
        // Three words at a time, one in each register that takes any word (turned about, so that
        // each word sits in each place over the run's thirds).
        for (std::size_t i = 0; i < words.size(); i += kAnyWord.size()) {
            std::array<std::uint16_t, 3> held{};
            for (std::size_t k = 0; k < kAnyWord.size(); ++k) {
                held[k] = words[i + (k + i / 3) % kAnyWord.size()];
                const auto& row = *regs::FindRegister(kAnyWord[k]);
                const rtu::Exchange w = master.WriteRegister(kStation, row, held[k], 500);
                QVERIFY2(w.status == Status::Ok, qPrintable(QString("write %1 to %2: status %3")
                                                               .arg(held[k], 4, 16, QChar('0')).arg(row.name.data()).arg(int(w.status))));
            }
            for (const auto& block : shapes) {
                const rtu::Exchange r = master.ReadBlockOf(kStation, block, 500, 0);
                QVERIFY2(r.status == Status::Ok, qPrintable(QString("read %1 x%2 holding %3 %4 %5: status %6")
                                                               .arg(block.first, 4, 16, QChar('0')).arg(block.count)
                                                               .arg(held[0], 4, 16, QChar('0')).arg(held[1], 4, 16, QChar('0'))
                                                               .arg(held[2], 4, 16, QChar('0')).arg(int(r.status))));
                QCOMPARE(r.attempts, 1);
                for (std::size_t k = 0; k < kAnyWord.size(); ++k) {
                    if (holds(block, kAnyWord[k])) {
                        const Bytes one = RegisterOfAnswer(r.reply, std::size_t(kAnyWord[k] - block.first));
                        QCOMPARE(cli::DecodeField(*regs::FindRegister(kAnyWord[k]), one).raw, held[k]);
                    }
                }
            }
        }
        QCOMPARE(master.Seen().Totals().crcFailures, std::uint64_t(0));
        QCOMPARE(master.Seen().Totals().timeOuts, std::uint64_t(0));
    }
};

QTEST_GUILESS_MAIN(TestPacedWords)
#include "test_paced_words.moc"
