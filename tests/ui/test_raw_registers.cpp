// 寄存器读写: a run of registers read into the table with each register's name, one register
// written, any frame sent as hex with its CRC or as typed; all through the window's one request
// queue, shown in the monitor as every other frame; what the user types is refused, never sent,
// when it is not a number or hex. Against the simulated module on a paced line, in virtual time.
#include "frm_main.h"
#include "frm_registers.h"
#include "raw_text.h"
#include "sim_pace.h"
#include "window_controls.h"
#include "toolbox_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace tvk58;
using namespace tvk58::test;

class TestRawRegisters : public QObject, ToolboxFixture {
    Q_OBJECT

    frmRegisters* tool = nullptr;

    bool onTool() {
        if (!onModule()) {
            return false;
        }
        w->ShowRegisters();
        tool = w->RegistersWindow();
        return tool;
    }
    template <class T> T* part(const char* name) const { return tool->findChild<T*>(name); }
    // Clicks the tool's button and waits for what the line brings to be shown.
    bool press(const char* button, const QString& until) {
        const int before = count(until);
        QTest::mouseClick(part<QPushButton>(button), Qt::LeftButton);
        return pollUntil([&] { return count(until) > before && !w->Timer1()->isActive(); });
    }
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = tool->Table()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    QString lastLine(int back = 1) const {
        const QStringList lines = w->MonitorText().split("\r\n", Qt::SkipEmptyParts);
        return lines[lines.size() - back];
    }

private slots:
    void initTestCase() { HookWindow(); }
    void cleanup() { closeAll(); }

    // Four registers from 0: each with its address, name and four readings.
    void readsARun() {
        QVERIFY(onTool());
        part<QLineEdit>("txtAddress")->setText("0x0000");
        part<QSpinBox>("txtCount")->setValue(4);
        QVERIFY(press("cmdRead", "接收: "));
        QCOMPARE(lastLine(2), QString("接收: "));
        QCOMPARE(tool->Table()->rowCount(), 4);
        QCOMPARE(cell(0, 0), QString("0x0000"));
        QCOMPARE(cell(0, 1), QString("实时温度"));
        QCOMPARE(cell(0, 2), QString("00EB"));
        QCOMPARE(cell(0, 3), QString("235"));
        QCOMPARE(cell(0, 5), QString("23.5"));
        QCOMPARE(cell(1, 1), QString("站地址设置"));
        QCOMPARE(cell(1, 3), QString("7"));
        QCOMPARE(cell(2, 1), QString()); // 0x0002: not in the map
        QCOMPARE(tool->Status(), QString("已读取 4 个寄存器"));
        // The request as the line carried it, in the monitor.
        QVERIFY(w->MonitorText().contains("发送: \r\n" + QString::fromStdString(GetHEXString(AppendCRC({7, 3, 0, 0, 0, 4})))));
        QVERIFY(messages.isEmpty());
    }

    // Written, then read back: the module holds it.
    void writesOne() {
        QVERIFY(onTool());
        part<QLineEdit>("txtWriteAddress")->setText("4");
        part<QLineEdit>("txtWriteValue")->setText("-15");
        // While the adapter's echo is not known, a read of the register goes first.
        const QString echo = QString::fromStdString(GetHEXString(AppendCRC({7, 6, 0, 4, 0xFF, 0xF1})));
        QTest::mouseClick(part<QPushButton>("cmdWrite"), Qt::LeftButton);
        QVERIFY(pollUntil([&] { return lastLine() == echo && lastLine(2) == "接收: " && !w->Timer1()->isActive(); }));
        QCOMPARE(count("发送: "), 2);
        part<QLineEdit>("txtAddress")->setText("4");
        part<QSpinBox>("txtCount")->setValue(1);
        QVERIFY(press("cmdRead", "接收: "));
        QCOMPARE(cell(0, 4), QString("-15"));
        QCOMPARE(cell(0, 5), QString("-1.5"));
        QVERIFY(messages.isEmpty());
    }

    // A frame typed: its CRC appended, or sent as typed; its answer, or the time-out, in the
    // monitor like any other.
    void sendsAFrame_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asTyped");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CRC appended") << "070300010001" << false
                                      << QString::fromStdString(GetHEXString(AppendCRC({7, 3, 0, 1, 0, 1}))) << "接收: ";
        QTest::newRow("as typed, a wrong CRC") << "07 03 00 01 00 01 00 00" << true << "07 03 00 01 00 01 00 00"
                                               << "应答超时(";
    }
    void sendsAFrame() {
        QFETCH(QString, typed);
        QFETCH(bool, asTyped);
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        QVERIFY(onTool());
        w->SetReplyWindowMs(200);
        part<QLineEdit>("txtFrame")->setText(typed);
        part<QCheckBox>("chkAsTyped")->setChecked(asTyped);
        QVERIFY(press("cmdSend", shown));
        QVERIFY(w->MonitorText().contains("发送: \r\n" + sent + "\r\n"));
        QVERIFY(messages.isEmpty());
    }

    // Text that is no address, value or frame: a box, nothing sent.
    void refusesWhatIsNoNumber_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("address letters") << QByteArray("txtAddress") << "abc" << QByteArray("cmdRead");
        QTest::newRow("address too big") << QByteArray("txtAddress") << "0x10000" << QByteArray("cmdRead");
        QTest::newRow("value too big") << QByteArray("txtWriteValue") << "65536" << QByteArray("cmdWrite");
        QTest::newRow("odd hex digits") << QByteArray("txtFrame") << "07 03 0" << QByteArray("cmdSend");
        QTest::newRow("not hex") << QByteArray("txtFrame") << "07 0G" << QByteArray("cmdSend");
    }
    void refusesWhatIsNoNumber() {
        QFETCH(QByteArray, field);
        QFETCH(QString, text);
        QFETCH(QByteArray, button);
        QVERIFY(onTool());
        part<QLineEdit>("txtWriteAddress")->setText("4");
        part<QLineEdit>("txtWriteValue")->setText("1");
        part<QLineEdit>(field.constData())->setText(text);
        const QString monitor = w->MonitorText();
        QTest::mouseClick(part<QPushButton>(button.constData()), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(w->MonitorText(), monitor);
        QCOMPARE(w->QueuedRequests(), std::size_t(0));
    }

    // The parsing rules by themselves.
    void parsing() {
        QCOMPARE(raw::ParseAddress("34"), std::optional<std::uint16_t>(34));
        QCOMPARE(raw::ParseAddress(" 0x22 "), std::optional<std::uint16_t>(0x22));
        QVERIFY(!raw::ParseAddress("-1"));
        QVERIFY(!raw::ParseAddress(""));
        QCOMPARE(raw::ParseWord("-1"), std::optional<std::uint16_t>(0xFFFF));
        QCOMPARE(raw::ParseWord("-32768"), std::optional<std::uint16_t>(0x8000));
        QVERIFY(!raw::ParseWord("-32769"));
        QCOMPARE(raw::ParseHexBytes("0a 0B0c"), std::optional<Bytes>(Bytes{0x0A, 0x0B, 0x0C}));
        QVERIFY(!raw::ParseHexBytes(std::string(514, 'A')));
        QCOMPARE(raw::TextsOf(0xFFFB).tenths, std::string("-0.5"));
        QCOMPARE(raw::TextsOf(0x0064).tenths, std::string("10.0"));
    }
};

QTEST_MAIN(TestRawRegisters)
#include "test_raw_registers.moc"
