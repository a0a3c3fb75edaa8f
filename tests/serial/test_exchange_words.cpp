// Every 16-bit word written and read back through a paced line decodes to itself: the exchange
// engine fed exactly as the master's port hands over what a line at 9600 or 115200 bit/s delivers,
// byte by byte and in random pieces with pauses, the answers being the frames the simulated
// module itself makes (its Module answering the very requests). All 65,536 words for the PWM
// value (a read of 121 registers, where FF FF 00 00 00 inside the answer is a 5-byte frame with
// CRC 00 00), a sample in every other block shape the command line reads. The real simulator on
// a paced pseudo-terminal does the sample again in tests/cli/test_paced_words.cpp.
#include "fields.h"
#include "line_exchange.h"
#include "modbus_master.h"
#include "paced_words.h"
#include "sim_module.h"
#include "values.h"

#include <QTest>

#include <map>
#include <random>

using namespace tvk58;
using Kind = LineEvent::Kind;

namespace {

constexpr std::uint8_t kStation = 1;
constexpr int kTimeoutMs = 500; // tvk58-cli's default

// The engine and the simulated module on one line: the request leaves, the adapter's copy comes
// back at once when it echoes, the module hears the request once it has crossed the line and the
// silence has ended it, and answers after its latency, every character in its own time.
class PacedLine {
public:
    PacedLine(int baud, bool pieces, bool echoes, std::uint32_t seed)
        : m_time(LineTime::Of(baud)), m_pieces(pieces), m_echoes(echoes), m_random(seed), m_module(config(baud), 0) {}

    // One exchange as the master runs it; the events it brought, and the module's reply in sent.
    std::vector<LineEvent> exchange(const Bytes& request, Bytes& sent, std::optional<Bytes> replace = {}) {
        const std::uint64_t charUs = m_time.Us(1);
        // The master reads what is left and sends once the line is quiet.
        take(m_x.Feed({}, ms(m_now), true));
        const std::uint64_t out = m_now;
        m_x.Begin(request, ms(out), kTimeoutMs, m_time.GraceMs());
        std::vector<std::pair<std::uint64_t, std::uint8_t>> line;
        if (m_echoes) {
            for (std::size_t i = 0; i < request.size(); ++i) {
                line.push_back({out + (i + 1) * charUs, request[i]});
            }
        }
        const std::uint64_t heard = out + request.size() * charUs + std::uint64_t(RtuFrameSilenceUs(m_time.baud, 10));
        const sim::Heard h = m_module.Hear(request, heard / 1000);
        sent = replace ? *replace : h.reply.value_or(Bytes{});
        const std::uint64_t due = heard + 200 + m_random() % 20000;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            line.push_back({due + (i + 1) * charUs, sent[i]});
        }
        std::vector<LineEvent> events;
        m_events = &events;
        for (std::size_t i = 0; i < line.size() && m_x.Waiting();) {
            const std::size_t n = std::min<std::size_t>(m_pieces ? 1 + m_random() % 24 : 1, line.size() - i);
            // A USB adapter hands a piece over a little after its last byte.
            m_now = std::max(m_now, line[i + n - 1].first + (m_pieces ? m_random() % 4000 : 0));
            Bytes piece;
            for (std::size_t k = i; k < i + n; ++k) {
                piece.push_back(line[k].second);
            }
            take(m_x.Feed(piece, ms(m_now)));
            take(m_x.Tick(ms(m_now)));
            i += n;
        }
        while (m_x.Waiting()) {
            m_now += 1000;
            take(m_x.Tick(ms(m_now)));
        }
        m_now = std::max(m_now, line.empty() ? m_now : line.back().first) + 2000;
        m_events = nullptr;
        return events;
    }

    LineExchange& engine() { return m_x; }

private:
    static sim::ModuleConfig config(int baud) {
        sim::ModuleConfig c;
        c.station = kStation;
        c.line.baud = baud;
        c.steady = true;
        return c;
    }
    static std::uint32_t ms(std::uint64_t us) { return std::uint32_t(us / 1000); }
    void take(std::vector<LineEvent> more) {
        if (m_events) {
            m_events->insert(m_events->end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
    }

    LineTime m_time;
    bool m_pieces;
    bool m_echoes;
    std::mt19937 m_random;
    sim::Module m_module;
    LineExchange m_x{EchoMode::Auto};
    std::uint64_t m_now = 1000000;
    std::vector<LineEvent>* m_events = nullptr;
};

// The events of an exchange that took the module's answer: the adapter's copy when it echoes,
// then the answer itself, and nothing else. Empty when so, else what went wrong.
QString answered(const std::vector<LineEvent>& events, const Bytes& sent, bool echoes) {
    const std::size_t expect = echoes ? 2 : 1;
    QString seen;
    for (const auto& e : events) {
        seen += QString::fromLatin1(rtu::VerdictName(e.kind).data()) + " " + QString::fromStdString(GetHEXString(e.bytes)) + "; ";
    }
    if (events.size() != expect || (echoes && events[0].kind != Kind::Echo) || events.back().kind != Kind::Answer ||
        events.back().bytes != sent) {
        return "sent " + QString::fromStdString(GetHEXString(sent)) + ", took " + seen;
    }
    return {};
}

Bytes writeRequest(const regs::RegisterRow& row, std::uint16_t word) {
    return *BuildRequestFrame(WriteText(kStation, row, word));
}

// The sim's answer to a read of the block with every word of it set to `words`' (its CRC made anew):
// what the module sends when its registers hold them.
Bytes answerHolding(const rtu::ReadBlock& block, const std::vector<std::uint16_t>& words) {
    Bytes body{kStation, module::kFnReadHolding, std::uint8_t(2 * block.count)};
    for (std::size_t i = 0; i < block.count; ++i) {
        body.push_back(std::uint8_t(words[i] >> 8));
        body.push_back(std::uint8_t(words[i] & 0xFF));
    }
    return AppendCRC(body);
}

} // namespace

Q_DECLARE_METATYPE(tvk58::rtu::ReadBlock)

class TestExchangeWords : public QObject {
    Q_OBJECT

    static void lines() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("pieces");
        QTest::addColumn<bool>("echoes");
        for (const int baud : {9600, 115200}) {
            for (const bool pieces : {false, true}) {
                for (const bool echoes : {false, true}) {
                    QTest::addRow("%d %s%s", baud, pieces ? "in pieces" : "byte by byte", echoes ? ", echoing adapter" : "")
                        << baud << pieces << echoes;
                }
            }
        }
    }

private slots:
    // Each of the 65,536 words written to the PWM value and read back in the shape tvk58-cli reads
    // it in (its unambiguous read, 121 registers): the write's echo is its answer and the read's
    // answer decodes to the word. The first exchange is the read tvk58-cli makes before a first
    // write, which tells whether the adapter echoes.
    void everyWordOfOneRegister_data() { lines(); }
    void everyWordOfOneRegister() {
        QFETCH(int, baud);
        QFETCH(bool, pieces);
        QFETCH(bool, echoes);
        const auto& row = *regs::FindRegister(module::kRegPwmValue);
        const rtu::ReadBlock block = rtu::UnambiguousRead(row.reg);
        QCOMPARE(block.count, std::uint16_t(121));
        const Bytes read = test::ReadRequest(kStation, block);
        PacedLine line(baud, pieces, echoes, std::uint32_t(baud) ^ (pieces ? 7u : 0u) ^ (echoes ? 0x100u : 0u));
        Bytes sent;
        QCOMPARE(answered(line.exchange(read, sent), sent, echoes), QString());
        QCOMPARE(line.engine().Echoes(), std::optional<bool>(echoes));
        // Behind an echoing adapter every seventh word, the rest being the same engine's work once
        // the copy is stripped; all of them on the module's own line.
        const std::uint32_t step = echoes ? 7 : 1;
        std::vector<std::uint32_t> words;
        for (std::uint32_t w = 0; w <= 0xFFFF; w += step) {
            words.push_back(w);
        }
        if (words.back() != 0xFFFF) {
            words.push_back(0xFFFF);
        }
        QCOMPARE(words.size(), echoes ? std::size_t(65536 / 7 + 2) : std::size_t(65536));
        for (const std::uint32_t w : words) {
            const std::uint16_t word = std::uint16_t(w);
            const QString wrote = answered(line.exchange(writeRequest(row, word), sent), sent, echoes);
            QVERIFY2(wrote.isEmpty(), qPrintable(QString("write %1: ").arg(w, 4, 16, QChar('0')) + wrote));
            const QString back = answered(line.exchange(read, sent), sent, echoes);
            QVERIFY2(back.isEmpty(), qPrintable(QString("read of %1: ").arg(w, 4, 16, QChar('0')) + back));
            const cli::FieldValue value = cli::DecodeField(row, RegisterOfAnswer(sent, std::size_t(row.reg - block.first)));
            if (value.raw != word) {
                QFAIL(qPrintable(QString("%1 read back as %2").arg(w, 4, 16, QChar('0')).arg(value.raw, 4, 16, QChar('0'))));
            }
        }
    }

    // Every block shape tvk58-cli reads in (a field's own read, read --all, dump), holding sample
    // words: the edge words, words whose answer holds a frame with a correct CRC inside it, and
    // random ones; every word of the block at once, and one at a random place among random words.
    void sampleWordsInEveryBlockShape_data() { lines(); }
    void sampleWordsInEveryBlockShape() {
        QFETCH(int, baud);
        QFETCH(bool, pieces);
        QFETCH(bool, echoes);
        PacedLine line(baud, pieces, echoes, 58u + std::uint32_t(baud) + (pieces ? 1u : 0u) + (echoes ? 2u : 0u));
        std::mt19937 random{std::uint32_t(baud)};
        int shapes = 0;
        for (const rtu::ReadBlock& block : test::CliReadShapes()) {
            ++shapes;
            const Bytes read = test::ReadRequest(kStation, block);
            const auto same = [&](std::uint16_t w) { return answerHolding(block, std::vector<std::uint16_t>(block.count, w)); };
            // The words are the same for every line: found once per shape.
            static std::map<std::pair<std::uint16_t, std::uint16_t>, std::vector<std::uint16_t>> samples;
            auto& sample = samples[{block.first, block.count}];
            if (sample.empty()) {
                sample = test::SampleWords(same, 24, 24, block.first * 131u + block.count);
            }
            for (const std::uint16_t w : sample) {
                std::vector<std::vector<std::uint16_t>> fills{std::vector<std::uint16_t>(block.count, w)};
                std::vector<std::uint16_t> mixed(block.count);
                for (auto& m : mixed) {
                    m = std::uint16_t(random());
                }
                mixed[random() % block.count] = w;
                fills.push_back(mixed);
                for (const auto& words : fills) {
                    Bytes sent;
                    const QString took = answered(line.exchange(read, sent, answerHolding(block, words)), sent, echoes);
                    QVERIFY2(took.isEmpty(), qPrintable(QString("block %1 x%2 holding %3: ").arg(block.first, 4, 16, QChar('0'))
                                                            .arg(block.count).arg(w, 4, 16, QChar('0')) + took));
                    for (std::size_t i = 0; i < block.count; ++i) {
                        const Bytes one = RegisterOfAnswer(sent, i);
                        QCOMPARE(one.size(), std::size_t(7));
                        QCOMPARE(std::uint16_t(one[3] << 8 | one[4]), words[i]);
                        if (const regs::RegisterRow* row = regs::FindRegister(std::uint16_t(block.first + i))) {
                            QCOMPARE(cli::DecodeField(*row, one).raw, words[i]);
                        }
                    }
                }
            }
        }
        QVERIFY(shapes >= 5);
    }
};

QTEST_GUILESS_MAIN(TestExchangeWords)
#include "test_exchange_words.moc"
