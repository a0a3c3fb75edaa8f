// 读取全部 while the module sends on its own every 0.1 s, on a paced line: the automatic frames
// have the shape of one-register read answers and fall between requests and their answers, yet
// every field shows the module's own value, read by an independent master before the window
// opened. The window runs on its own clock and event loop: the line keeps real time.
#include "frm_main.h"
#include "lamp.h"
#include "message_box.h"
#include "qt_serial_layer.h"
#include "sim_peers.h"
#include "values.h"
#include "window_controls.h"
#include "window_fixture.h"
#include "window_poll.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

using namespace tvk58;
using namespace tvk58::test;

namespace {

constexpr int kPort = 1;
constexpr int kStation = 7;

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// What the row's control shows of a register word, as its read decodes it.
QString expectedOf(const regs::RegisterRow& row, int word) {
    const Bytes reply = AppendCRC(Bytes{kStation, 0x03, 2, std::uint8_t(word >> 8), std::uint8_t(word & 0xFF)});
    const Shown shown = DecodeReply(row, reply);
    switch (shown.what) {
    case Shown::What::Text:
        return QString::fromStdString(shown.text);
    case Shown::What::Select:
        return fromView(row.entries[std::size_t(shown.position)]);
    case Shown::What::LampColour:
        return QColor(int(shown.colour & 0xFF), int((shown.colour >> 8) & 0xFF), int((shown.colour >> 16) & 0xFF)).name();
    default:
        return {};
    }
}

} // namespace

class TestReadAllAuto : public QObject, WindowFixture {
    Q_OBJECT
private slots:
    void initTestCase() { HookWindow(); }
    void cleanup() {
        closeWindow();
        ClearHooked();
    }

    void everyFieldIsTheModulesAmongAutomaticFrames_data() {
        QTest::addColumn<QStringList>("pace");
        QTest::newRow("paced line") << QStringList{"--line-time"};
        QTest::newRow("one write") << QStringList{};
    }
    void everyFieldIsTheModulesAmongAutomaticFrames() {
        QFETCH(QStringList, pace);
        SimProcess sim;
        QVERIFY(sim.start(QStringList{"--steady", "--station", QString::number(kStation), "--id", "4660"} + pace));
        // The module's values as an independent master reads them; then automatic sending every
        // 0.1 s, protocol 1: frames of exactly the shape of a one-register read's answer.
        QMap<QString, QString> expected;
        {
            Master master(sim.path(), 9600);
            QVERIFY(master.ok());
            const std::pair<std::uint16_t, int> sending[] = {
                {module::kRegAutoSendInterval, 1}, {module::kRegAutoSendProtocol, 0}, {module::kRegAutoSend, 1}};
            for (const auto& row : regs::kRegisters) {
                if (regs::Readable(row)) {
                    const int word = master.read(kStation, row.reg);
                    QVERIFY2(word >= 0, row.name.data());
                    expected[fromView(ui::ControlsOf(row).control)] = expectedOf(row, word);
                }
            }
            for (const auto& [reg, word] : sending) {
                QVERIFY(master.write(kStation, reg, word) == 0);
                expected[fromView(ui::ControlsOf(*regs::FindRegister(reg)).control)] = expectedOf(*regs::FindRegister(reg), word);
            }
        }
        // On its own clock and event loop, as an engineer runs it: the paced line and the
        // module's sending keep real time, so the window's must too.
        PortMap map;
        map.Set(kPort, sim.path().toStdString());
        layer = std::make_shared<QtSerialLayer>(map);
        w = std::make_unique<frmMain>(layer);
        ControlOf<QComboBox>(*w, "Combt")->setCurrentIndex(ControlOf<QComboBox>(*w, "Combt")->findText("9600"));
        ControlOf<QLineEdit>(*w, "Slaveaddr")->setText(QString::number(kStation));
        QTest::mouseClick(ControlOf<QPushButton>(*w, "cmdOpenPort"), Qt::LeftButton);
        QVERIFY(w->oComm().PortOpen());
        w->SetAdvanced(true);
        w->ReadAll();
        // Done once nothing has been outstanding for two reply windows: a frame that shows some
        // answers were automatic frames comes within one, and what came is shown by then (the
        // module's frames keep Timer1 going, so it is no sign).
        QElapsedTimer idleFor;
        const auto done = [&] {
            const bool idle = w->QueuedRequests() == 0 && !w->Exchange().Waiting();
            if (!idle) {
                idleFor.invalidate();
            } else if (!idleFor.isValid()) {
                idleFor.start();
            }
            return idleFor.isValid() && idleFor.elapsed() > 2 * w->ReplyWindowMs();
        };
        const bool finished = QTest::qWaitFor(done, 30000);
        if (!finished) {
            std::fprintf(stderr, "%s\n", qPrintable(w->MonitorText()));
        }
        QVERIFY(finished);
        QStringList wrong;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString shown = ShownIn(*w, it.key());
            if (shown != it.value()) {
                wrong << it.key() + ": " + shown + " (module: " + it.value() + ")";
            }
        }
        if (!wrong.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(w->MonitorText()));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
        QVERIFY(w->MonitorText().contains("检测到模块的自动发送帧"));
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(TestReadAllAuto)
#include "test_read_all_auto.moc"
