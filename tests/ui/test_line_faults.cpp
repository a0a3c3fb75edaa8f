// What the window does when the line fails it: an adapter pulled while open, a write that does not
// go out whole, and a flood beyond the receive buffer.
#include "fake_layer.h"
#include "frm_main.h"
#include "message_box.h"
#include "panel_state.h"
#include "pty_pair.h"
#include "register_controls.h"

#include <QComboBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace tvk58;
using tvk58::test::FakeLayer;
using tvk58::test::PtyPair;
using tvk58::test::panelState;

namespace {

constexpr char kClosedPanel[] = "1101111";
constexpr char kOpenPanel[] = "0010000";

void openAt9600(frmMain& w) {
    w.findChild<QComboBox*>("ComboPort")->setCurrentIndex(0);
    auto* combt = w.findChild<QComboBox*>("Combt");
    combt->setCurrentIndex(combt->findText("9600"));
    w.findChild<QPushButton*>("cmdOpenPort")->click();
}

// The first read button of the table: any request the window sends.
QPushButton* aReadButton(frmMain& w) {
    const std::string_view name = ui::kControls.front().readButton;
    return w.findChild<QPushButton*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

void fire(QTimer* timer) { QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection); }

} // namespace

class TestLineFaults : public QObject {
    Q_OBJECT
    QList<MessageRecord> messages;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetMessageHook([this](const MessageRecord& m) { messages << m; });
    }
    void init() { messages.clear(); }

    void adapterPulledWhileOpenThenBack() {
        PtyPair pair;
        QVERIFY(pair.start());
        qputenv("TVK58_PORTS", ("1=" + pair.a()).toLocal8Bit());
        frmMain w;
        openAt9600(w);
        QVERIFY(w.oComm().PortOpen());
        QCOMPARE(panelState(w), QString(kOpenPanel));

        pair.stop();
        // Poll ticks keep coming after the loss: one message, not one per tick.
        for (int i = 0; i < 20; ++i) {
            fire(w.timerPCComm());
            QCoreApplication::processEvents();
        }
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].text.startsWith("串口已断开!"));
        QVERIFY(messages[0].text.contains(pair.a()));
        QCOMPARE(messages[0].icon, QMessageBox::Warning);
        QVERIFY(!w.oComm().PortOpen());
        QCOMPARE(panelState(w), QString(kClosedPanel));

        QVERIFY(pair.start());
        openAt9600(w);
        QVERIFY(w.oComm().PortOpen());
        QCOMPARE(messages.size(), 1);
    }

    void failedWritesAreNotLoggedAsSent_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("lost");
        QTest::newRow("partial") << 3 << false;
        QTest::newRow("timed out") << int(kSioWriteFailed) << false;
        QTest::newRow("device gone") << int(kSioLost) << true;
    }
    void failedWritesAreNotLoggedAsSent() {
        QFETCH(int, result);
        QFETCH(bool, lost);
        auto layer = std::make_shared<FakeLayer>();
        layer->openable = {1};
        frmMain w(layer);
        openAt9600(w);
        QVERIFY(w.oComm().PortOpen());
        const QString before = w.MonitorText();
        layer->writeResult = result;
        aReadButton(w)->click();
        QCoreApplication::processEvents();
        QCOMPARE(layer->written.size(), std::size_t(1));
        QCOMPARE(w.MonitorText(), before); // nothing claims the frame went out
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].text.startsWith(lost ? "串口已断开!" : "发送失败!"));
        QCOMPARE(w.oComm().PortOpen(), !lost);
        QCOMPARE(panelState(w), QString(lost ? kClosedPanel : kOpenPanel));

        layer->writeResult = -100; // a good write is logged again
        if (!lost) {
            aReadButton(w)->click();
            QVERIFY(w.MonitorText().endsWith(QString::fromStdString(GetHEXString(layer->written.back())) + "\r\n"));
        }
    }

    // The window takes the line's bytes at every poll, so a flood of noise beyond the port
    // object's buffer loses nothing there, shows no reply, and a read after it is answered.
    void floodIsTakenAsItComes() {
        auto layer = std::make_shared<FakeLayer>();
        layer->openable = {1};
        std::uint32_t now = 0;
        frmMain w(layer, [&now] { return now; });
        openAt9600(w);
        aReadButton(w)->click();
        const int total = cComm::kRecvBufferSize + 4520;
        for (int sent = 0; sent < total; sent += 1000) {
            layer->incoming.push_back(std::vector<std::uint8_t>(std::size_t(std::min(1000, total - sent)), 0x55));
        }
        while (!layer->incoming.empty()) {
            fire(w.timerPCComm());
        }
        now += 1000;
        fire(w.timerPCComm()); // the silence ends the frame
        fire(w.Timer1());
        const QString text = w.MonitorText();
        QCOMPARE(w.oComm().DroppedBytes(), std::uint64_t(0));
        QVERIFY(!text.contains("接收缓冲区溢出"));
        QVERIFY(!text.contains("接收: ")); // noise makes no frame and is not shown as a reply
        QVERIFY(text.contains("应答超时(1000 ms): 收到 ")); // the read waiting meanwhile was not answered

        // The next read is answered as if nothing had happened.
        now += 5000;
        fire(w.timerPCComm());
        aReadButton(w)->click();
        layer->incoming.push_back(AppendCRC({0x01, 0x03, 0x02, 0x00, 0xEB}));
        fire(w.timerPCComm());
        now += 200;
        fire(w.timerPCComm());
        fire(w.Timer1());
        QVERIFY(w.MonitorText().endsWith("接收: \r\n" + QString::fromStdString(GetHEXString(AppendCRC({0x01, 0x03, 0x02, 0x00, 0xEB}))) + "\r\n"));
    }
};

QTEST_MAIN(TestLineFaults)
#include "test_line_faults.moc"
