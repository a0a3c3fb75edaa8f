// The register frames' read and set buttons end to end on real pseudo-terminals: against the
// simulated module and the libmodbus slave, and against a far end the test holds for the replies
// a real peer cannot make. Time moves only by the injected clock and by Timer1's tick, fired by hand.
#include "echo_relay.h"
#include "frm_main.h"
#include "lamp.h"
#include "message_box.h"
#include "pty_master.h"
#include "pty_pair.h"
#include "qt_serial_layer.h"
#include "sim_pace.h"
#include "window_controls.h"
#include "window_fixture.h"
#include "window_poll.h"
#include "values.h"

#include <QComboBox>

#include <functional>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace tvk58;
using namespace tvk58::test;

namespace {

constexpr int kPort = 1;

QString hexOf(const QByteArray& bytes) {
    return QString::fromStdString(GetHEXString(Bytes(bytes.begin(), bytes.end())));
}
// The bytes of a hex text followed by their CRC, as they travel.
QByteArray framed(const QString& hex) {
    const Bytes b = AppendCRC(*GetByteArrForHexString(hex.toStdString()));
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}
QString framedHex(const QString& hex) { return hexOf(framed(hex)); }

} // namespace

class TestRegisters : public QObject, WindowFixture {
    Q_OBJECT

    std::unique_ptr<LineSim> sim;

    // The window opened on the simulated module, station 1 at 9600 8N1.
    bool onSim() {
        sim = std::make_unique<LineSim>();
        if (!sim->start({"--seed", "1"})) {
            return false;
        }
        openWindow(sim->path());
        return w->oComm().PortOpen();
    }
    // The window opened on a far end the test answers for, with nothing echoing.
    bool onScripted(PtyMaster& module) {
        if (!module.ok()) {
            return false;
        }
        openWindow(module.path());
        w->SetEchoMode(EchoMode::Off);
        return w->oComm().PortOpen();
    }

    template <class T> T* get(const QString& name) const { return ControlOf<T>(*w, name); }
    void click(const QString& button) { QTest::mouseClick(get<QPushButton>(button), Qt::LeftButton); }

    QString shown(const QString& control) const { return ShownIn(*w, control); }
    // Types the text into a text box, or picks the entry of that text in a list.
    void enter(const QString& control, const QString& value) {
        QWidget* c = w->findChild<QWidget*>(control);
        if (auto* edit = qobject_cast<QLineEdit*>(c)) {
            edit->setText(value);
        } else if (auto* list = qobject_cast<QComboBox*>(c)) {
            list->setCurrentIndex(list->findText(value));
        }
    }

    bool pollUntilComplete() { return PollUntilComplete(w->oComm(), *layer, kPort, now); }
    // The reply's way from the line into the window: the frame is complete and Timer1 runs, but
    // nothing is decoded or logged before its tick.
    void receive(const QString& control = {}) {
        const QString before = control.isEmpty() ? QString() : shown(control);
        const QString monitor = w->MonitorText();
        QVERIFY(pollUntilComplete());
        QVERIFY(w->Timer1()->isActive());
        if (!control.isEmpty()) {
            QCOMPARE(shown(control), before);
        }
        QCOMPARE(w->MonitorText(), monitor);
        QVERIFY(QMetaObject::invokeMethod(w->Timer1(), "timeout"));
        QVERIFY(!w->Timer1()->isActive());
    }

    bool pollUntil(const std::function<bool()>& done, int ticks = 100) {
        return PollWindowUntil(*w, *layer, kPort, now, done, ticks);
    }

    // A read first, as an engineer starts: it tells the window that this line does not echo, so
    // that a write's echo is taken for its answer at once.
    void learnTheLine() {
        click("Command8");
        receive();
        QVERIFY(w->Exchange().Echoes() == std::optional<bool>(false));
    }

    // Reads the window's request: a read in a shape no automatic frame has (neither one nor three
    // registers) that holds reg; answers it with word there and zeros elsewhere.
    bool answerBlock(PtyMaster& module, std::uint16_t reg, std::uint16_t word) {
        const QByteArray asked = module.read();
        if (asked.size() != 8 || asked[1] != 0x03) {
            qWarning("asked %s", qPrintable(hexOf(asked)));
            return false;
        }
        const int first = std::uint8_t(asked[2]) << 8 | std::uint8_t(asked[3]);
        const int count = std::uint8_t(asked[4]) << 8 | std::uint8_t(asked[5]);
        if (count == 1 || count == 3 || reg < first || reg >= first + count) {
            qWarning("asked %s", qPrintable(hexOf(asked)));
            return false;
        }
        Bytes answer{std::uint8_t(asked[0]), 0x03, std::uint8_t(2 * count)};
        for (int r = first; r < first + count; ++r) {
            answer.push_back(r == reg ? std::uint8_t(word >> 8) : 0);
            answer.push_back(r == reg ? std::uint8_t(word & 0xFF) : 0);
        }
        answer = AppendCRC(answer);
        return module.write(QByteArray(reinterpret_cast<const char*>(answer.data()), qsizetype(answer.size())));
    }

    QString monitorTail(int lines) const {
        const QStringList all = w->MonitorText().split("\r\n");
        return all.mid(std::max<qsizetype>(0, all.size() - lines - 1)).join("\r\n");
    }

    // A write puts the expected frame on the line and its echo is logged; the read button, if
    // any, then shows what the module holds rather than what was typed.
    void writeAndReadBack(const QString& control, const QString& value, const QString& set, const QString& request,
                          const QString& read, const QString& expected) {
        if (!control.isEmpty()) {
            enter(control, value);
        }
        click(set);
        QVERIFY2(w->ReplyKind() == 0, qPrintable(set));
        receive();
        const QString frame = framedHex(request);
        QVERIFY2(monitorTail(4) == "发送: \r\n" + frame + "\r\n接收: \r\n" + frame + "\r\n", qPrintable(set));
        if (read.isEmpty()) {
            return;
        }
        enter(control, control == "protocol" ? "协议1" : "");
        get<Lamp>("autosenden")->setFillColor(QColor(64, 64, 64));
        click(read);
        receive();
        QVERIFY2(shown(control) == expected, qPrintable(set + ": " + shown(control)));
    }

private slots:
    void initTestCase() { HookWindow(); }
    void cleanup() {
        Stored().remove("Config/EchoMode");
        Stored().remove("Config/ReplyTimeout");
        closeWindow();
        sim.reset();
    }

    // Every visible read of a register the libmodbus slave holds (register n holds 1000 + n,
    // register 0 holds 235): the expected request, the decoded reply, both frames logged.
    void readFromLibmodbus_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("request"); // without its CRC
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("temperature") << "Command8" << "TC" << "01 03 00 00 00 01" << "01 03 02 00 EB" << "23.5";
        QTest::newRow("station") << "Command20" << "fhGPRSaddr" << "01 03 00 01 00 01" << "01 03 02 03 E9" << "1001";
        QTest::newRow("baud, no such entry") << "Command7" << "bt" << "01 03 00 03 00 01" << "01 03 02 03 EB" << "";
        QTest::newRow("calibration") << "Command10" << "tadjust" << "01 03 00 04 00 01" << "01 03 02 03 EC" << "100.4";
        QTest::newRow("module temperature") << "Command11" << "Module_T" << "01 03 00 05 00 01" << "01 03 02 03 ED" << "100.5";
        QTest::newRow("cold junction") << "Command42" << "ntcjust" << "01 03 00 06 00 01" << "01 03 02 03 EE" << "100.6";
        QTest::newRow("sensor, no such code") << "Command35" << "sensor_type" << "01 03 00 07 00 01" << "01 03 02 03 EF" << "";
        QTest::newRow("lamp") << "Command2" << "autosenden" << "01 03 00 0E 00 01" << "01 03 02 03 F6" << "#0af500";
        QTest::newRow("interval") << "Command26" << "SNEDTIME" << "01 03 00 0F 00 01" << "01 03 02 03 F7" << "24.7";
        QTest::newRow("id") << "Command36" << "random_ID" << "01 03 00 21 00 01" << "01 03 02 04 09" << "1033";
        QTest::newRow("resistance") << "Command41" << "RESDATA" << "01 03 00 50 00 01" << "01 03 02 04 38" << "1080";
    }
    void readFromLibmodbus() {
        QFETCH(QString, button);
        QFETCH(QString, control);
        QFETCH(QString, request);
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QVERIFY(onLibmodbus());
        enter(control, "9600"); // something for the read to empty
        click(button);
        receive(control);
        QCOMPARE(shown(control), expected);
        QCOMPARE(monitorTail(4), "发送: \r\n" + framedHex(request) + "\r\n接收: \r\n" + framedHex(reply) + "\r\n");
        QVERIFY(messages.isEmpty());
    }

    // Every read button, hidden frames included, against the simulated module as it starts.
    void readEveryButtonFromSim() {
        QVERIFY(onSim());
        const struct {
            const char* button;
            const char* control;
            const char* reg;
            const char* expected;
        } reads[] = {
            {"Command8", "TC", "00 00", "23.5"},           {"Command20", "fhGPRSaddr", "00 01", "1"},
            {"Command7", "bt", "00 03", "9600"},           {"Command10", "tadjust", "00 04", "0"},
            {"Command11", "Module_T", "00 05", "25"},       {"Command42", "ntcjust", "00 06", "0"},
            {"Command35", "sensor_type", "00 07", "K"},    {"Command65", "usart_stop", "00 08", "1.0"},
            {"Command55", "usart_PS", "00 09", "NONE"},    {"Command2", "autosenden", "00 0E", "#000000"},
            {"Command26", "SNEDTIME", "00 0F", "1"},       {"Command24", "protocol", "00 10", "协议1"},
            {"Command36", "random_ID", "00 21", "14972"},  {"Command41", "RESDATA", "00 50", "1092"},
            {"Command16", "DEP", "01 0B", "RS485_DE低电平"}, {"Command15", "DEAT", "01 0C", "10"},
            {"Command18", "DEDT", "01 0D", "10"},          {"Command37", "PWM_PSC", "01 0E", "72"},
            {"Command40", "PWM_DATA", "01 A4", "0"},       {"Command29", "DACOUT_Conversion_H", "02 1C", "100"},
            {"Command31", "DACOUT_Conversion_L", "02 30", "0"},
        };
        for (const auto& row : ui::kControls) {
            const bool listed = std::any_of(std::begin(reads), std::end(reads),
                                            [&](const auto& r) { return row.readButton == r.button; });
            QVERIFY2(row.readButton.empty() || listed, row.readButton.data());
        }
        for (const auto& r : reads) {
            click(r.button);
            receive(r.control);
            QVERIFY2(shown(r.control) == QString(r.expected), r.button);
            QVERIFY2(monitorTail(4).startsWith("发送: \r\n" + framedHex(QString("01 03 ") + r.reg + " 00 01")), r.button);
        }
        QVERIFY(messages.isEmpty());
    }

    // Every set button against the simulated module: the expected frame, the echo logged, and the
    // read button then shows what was written.
    void writeThenReadBackFromSim() {
        QVERIFY(onSim());
        learnTheLine();
        const struct {
            const char* control;
            const char* value;
            const char* set;
            const char* request; // without its CRC
            const char* read;    // empty: the register has no read
            const char* expected;
        } writes[] = {
            {"tadjust", "-1.5", "Command9", "01 06 00 04 FF F1", "Command10", "-1.5"},
            {"ntcjust", "12.7", "Command43", "01 06 00 06 00 7F", "Command42", "12.7"},
            {"fhGPRSaddr", "7", "Command21", "01 06 00 01 00 07", "Command20", "7"},
            // A long interval first, so that switching the automatic sending on sends nothing
            // into the exchanges that follow.
            {"SNEDTIME", "25.5", "Command27", "01 06 00 0F 00 FF", "Command26", "25.5"},
            {"autosenden", "", "Command19", "01 06 00 0E 00 01", "Command2", "#ff0000"},
            {"autosenden", "", "Command22", "01 06 00 0E 00 00", "Command2", "#000000"},
            {"bt", "115200", "Command6", "01 06 00 03 00 0B", "Command7", "115200"},
            {"usart_PS", "EVEN", "Command60", "01 06 00 09 00 02", "Command55", "EVEN"},
            {"usart_stop", "2.0", "Command64", "01 06 00 08 00 02", "Command65", "2.0"},
            {"sensor_type", "RES", "Command34", "01 06 00 07 00 1E", "Command35", "RES"},
            {"protocol", "协议2", "Command3", "01 06 00 10 00 01", "Command24", "协议2"},
            {"DEP", "PWM远程控制", "Command17", "01 06 01 0B 00 04", "Command16", "PWM远程控制"},
            {"DEAT", "255", "Command14", "01 06 01 0C 00 FF", "Command15", "255"},
            {"DEDT", "1", "Command28", "01 06 01 0D 00 01", "Command18", "1"},
            {"PWM_PSC", "200", "Command33", "01 06 01 0E 00 C8", "Command37", "200"},
            {"PWM_DATA", "-1", "Command39", "01 06 01 A4 FF FF", "Command40", "65535"},
            {"DACOUT_Conversion_H", "3276.7", "Command30", "01 06 02 1C 7F FF", "Command29", "3276.7"},
            {"DACOUT_Conversion_L", "-3276.8", "Command32", "01 06 02 30 80 00", "Command31", "-3276.8"},
            {"", "", "Command13", "01 06 01 0A 00 01", "", ""},
            {"", "", "Command12", "01 06 01 0A 00 00", "", ""},
        };
        for (const auto& wr : writes) {
            writeAndReadBack(wr.control, wr.value, wr.set, wr.request, wr.read, wr.expected);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        QVERIFY(messages.isEmpty());
    }

    // The module takes the reset only within 2 s of its start; right after a restart it
    // confirms it, and the window says so once.
    void resetAfterRestartFromSim() {
        QVERIFY(onSim());
        learnTheLine();
        click("Command38");
        receive();
        QVERIFY(monitorTail(2).startsWith("接收: \r\n" + framedHex("01 06 00 25 A5 5A")));
        // While it restarts the module hears nothing; the reset is sent until it is back.
        click("Command25");
        QCOMPARE(w->ReplyKind(), 4);
        bool answered = layer->WaitReadable(kPort, 200);
        for (int i = 0; i < 10 && !answered; ++i) {
            // Unanswered: the reply window ends, the line stays quiet for another, and the next
            // click goes out.
            now += std::uint32_t(w->ReplyWindowMs());
            QVERIFY(QMetaObject::invokeMethod(w->timerPCComm(), "timeout"));
            // The third time-out in a row brings the hint under it.
            QVERIFY(w->MonitorText().endsWith("应答超时(1000 ms): 未收到任何数据\r\n") ||
                    monitorTail(2).startsWith("应答超时(1000 ms): 未收到任何数据\r\n提示: "));
            now += std::uint32_t(w->ReplyWindowMs());
            QVERIFY(QMetaObject::invokeMethod(w->timerPCComm(), "timeout"));
            click("Command25");
            answered = layer->WaitReadable(kPort, 200);
        }
        QVERIFY(answered);
        receive();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QString("复位成功"));
        QCOMPARE(messages[0].icon, QMessageBox::NoIcon);
        QVERIFY(monitorTail(2).startsWith("接收: \r\n" + framedHex("01 06 01 09 5A A5")));
        // The kind stays 4, but a read's reply is no confirmation.
        click("Command8");
        receive();
        click("Command13");
        receive();
        QCOMPARE(messages.size(), 1);
    }

    // A few writes once against the libmodbus slave, a peer whose protocol we did not write.
    void writeThenReadBackFromLibmodbus_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("request"); // without its CRC
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tadjust -1.5") << "tadjust" << "-1.5" << "Command9" << "01 06 00 04 FF F1" << "Command10" << "-1.5";
        QTest::newRow("station 7") << "fhGPRSaddr" << "7" << "Command21" << "01 06 00 01 00 07" << "Command20" << "7";
        QTest::newRow("bt 115200") << "bt" << "115200" << "Command6" << "01 06 00 03 00 0B" << "Command7" << "115200";
        QTest::newRow("sensor K") << "sensor_type" << "K" << "Command34" << "01 06 00 07 00 10" << "Command35" << "K";
        QTest::newRow("auto-send on") << "autosenden" << "" << "Command19" << "01 06 00 0E 00 01" << "Command2" << "#ff0000";
    }
    void writeThenReadBackFromLibmodbus() {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, set);
        QFETCH(QString, request);
        QFETCH(QString, read);
        QFETCH(QString, expected);
        QVERIFY(onLibmodbus());
        click("Command8"); // a kind the write must replace
        receive();
        writeAndReadBack(control, value, set, request, read, expected);
        QVERIFY(messages.isEmpty());
    }

    // An exception reply is logged with its explanation and shows nothing in the control.
    void exceptionFromLibmodbus_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("line");
        const QString address = "异常响应: 功能码 83, 异常码 02 (非法数据地址)";
        QTest::newRow("PWM value") << "Command40" << "PWM_DATA" << "01 83 02" << address;
        QTest::newRow("DE level") << "Command16" << "DEP" << "01 83 02" << address;
        QTest::newRow("PWM prescaler") << "Command37" << "PWM_PSC" << "01 83 02" << address;
        QTest::newRow("reset") << "Command25" << "" << "01 86 02" << "异常响应: 功能码 86, 异常码 02 (非法数据地址)";
    }
    void exceptionFromLibmodbus() {
        QFETCH(QString, button);
        QFETCH(QString, control);
        QFETCH(QString, reply);
        QFETCH(QString, line);
        QVERIFY(onLibmodbus());
        click(button);
        if (control.isEmpty()) {
            // A write, the first request after opening: a read of its register goes first to learn
            // whether the adapter echoes; then the write goes out.
            receive();
            QVERIFY(w->MonitorText().endsWith("\r\n发送: \r\n" + framedHex("01 06 01 09 5A A5") + "\r\n"));
        }
        receive();
        if (!control.isEmpty()) {
            QCOMPARE(shown(control), QString());
        }
        QCOMPARE(monitorTail(3), "接收: \r\n" + framedHex(reply) + "\r\n" + line + "\r\n");
        QVERIFY(messages.isEmpty());
    }

    // Replies a real peer does not make, written by the test on the far end of the line: in one
    // write, and a byte at a time as a paced line brings them.
    void scriptedReplies_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("reply"); // without its CRC
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("boxes"); // of "复位成功"
        QTest::addColumn<bool>("byteByByte");
        const struct {
            const char* name;
            const char* button;
            const char* control;
            const char* before;
            const char* reply;
            const char* expected;
            int boxes;
        } replies[] = {
            {"error mark", "Command8", "TC", "1", "01 03 02 F8 00", "错误", 0},
            {"calibration has none", "Command10", "tadjust", "1", "01 03 02 F8 00", "-204.8", 0},
            {"bt 43000 shows 9600", "Command7", "bt", "300", "01 03 02 00 08", "9600", 0},
            {"bt without entry", "Command7", "bt", "300", "01 03 02 00 0C", "", 0},
            {"sensor K", "Command35", "sensor_type", "PT100", "01 03 02 00 10", "K", 0},
            {"sensor no code", "Command35", "sensor_type", "PT100", "01 03 02 00 05", "", 0},
            {"sensor 31", "Command35", "sensor_type", "PT100", "01 03 02 00 1F", "", 0},
            {"protocol not emptied", "Command24", "protocol", "协议2", "01 03 02 00 05", "协议2", 0},
            // Another station's frame is no answer, and not this module's automatic sending either.
            {"another station's frame", "Command8", "TC", "1", "09 03 02 00 EB", "", 0},
            {"short reply", "Command8", "TC", "1", "01 03 02 00", "", 0},
            {"exception under the lamp", "Command2", "autosenden", "", "01 83 02", "#404040", 0},
            {"exception under a text", "Command8", "TC", "1", "01 83 02", "", 0},
            {"reset echo", "Command25", "", "", "01 06 01 09 5A A5", "", 1},
            {"echo of another value", "Command25", "", "", "01 06 01 09 A5 5A", "", 0},
            {"reset reply too short", "Command25", "", "", "01 06 01 09 5A", "", 0},
        };
        for (const auto& r : replies) {
            for (const bool byteByByte : {false, true}) {
                QTest::addRow("%s%s", r.name, byteByByte ? ", byte by byte" : "")
                    << r.button << r.control << r.before << r.reply << r.expected << r.boxes << byteByByte;
            }
        }
    }
    void scriptedReplies() {
        QFETCH(QString, button);
        QFETCH(QString, control);
        QFETCH(QString, before);
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QFETCH(int, boxes);
        QFETCH(bool, byteByByte);
        PtyMaster module;
        QVERIFY(onScripted(module));
        if (!control.isEmpty()) {
            enter(control, before);
        }
        click(button);
        QVERIFY(!module.read().isEmpty());
        if (byteByByte) {
            QVERIFY(ArriveByteByByte(module, w->oComm(), *layer, kPort, now, framed(reply)));
        } else {
            QVERIFY(module.write(framed(reply)));
        }
        receive(control);
        if (!control.isEmpty()) {
            QCOMPARE(shown(control), expected);
        }
        QCOMPARE(messages.size(), boxes);
        if (boxes) {
            QCOMPARE(messages[0].text, QString("复位成功"));
            QCOMPARE(messages[0].title, QString("TVK58调试软件"));
            QCOMPARE(messages[0].icon, QMessageBox::NoIcon);
        }
        // The box comes first, then the confirming reply is logged, once.
        QCOMPARE(w->MonitorText().count("接收: "), 1);
        QVERIFY(w->MonitorText().contains("接收: \r\n" + framedHex(reply) + "\r\n"));
    }

    // An RS-485 adapter that hears itself, in front of the simulated module: the window strips the
    // echo, says so, and shows the module's answer; with the module silent it fills nothing from
    // the echo, confirms no reset, and the end of the reply window says only the echo came.
    void throughAnEchoingAdapter() {
        sim = std::make_unique<LineSim>();
        QVERIFY(sim->start({"--steady"}));
        EchoRelay relay;
        QVERIFY(relay.start(sim->path()));
        openWindow(relay.path());
        QVERIFY(w->oComm().PortOpen());
        for (const auto& [button, control, value] : {std::tuple{"Command8", "TC", "23.5"}, std::tuple{"Command20", "fhGPRSaddr", "1"},
                                                     std::tuple{"Command36", "random_ID", "14972"}}) {
            click(button);
            // The answer may come after the echo's own silence, in a frame of its own.
            QVERIFY2(pollUntil([&] { return shown(control) == QString(value); }), qPrintable(w->MonitorText()));
            QVERIFY(monitorTail(3).startsWith("适配器回波, 已滤除: "));
        }
        QCOMPARE(w->Exchange().Echoes(), std::optional<bool>(true));

        LineSim silent;
        QVERIFY(silent.start({"--silent"}));
        EchoRelay deaf;
        QVERIFY(deaf.start(silent.path()));
        openWindow(deaf.path());
        const QString echo = "适配器回波, 已滤除: ";
        click("Command20");
        QVERIFY(pollUntil([&] { return w->MonitorText().count(echo) == 1; }));
        QCOMPARE(shown("fhGPRSaddr"), QString(" "));
        click("Command25"); // waits its turn behind the unanswered read
        now += 1000;
        QVERIFY(QMetaObject::invokeMethod(w->timerPCComm(), "timeout"));
        QVERIFY(w->MonitorText().endsWith("应答超时(1000 ms): 只收到适配器回波\r\n"));
        now += 1000;
        QVERIFY(QMetaObject::invokeMethod(w->timerPCComm(), "timeout")); // quiet: the reset goes out
        QVERIFY(pollUntil([&] { return w->MonitorText().count(echo) == 2; }));
        now += 1000;
        QVERIFY(QMetaObject::invokeMethod(w->timerPCComm(), "timeout"));
        QVERIFY(w->MonitorText().endsWith("应答超时(1000 ms): 只收到适配器回波\r\n"));
        QVERIFY(messages.isEmpty()); // no "复位成功" for a reset nobody answered
        QVERIFY(!w->MonitorText().contains("接收: "));
    }

    // As the first click after opening, through an echoing adapter to a module that never
    // answers: a write's copy is never taken for the module's answer. The read that first learns
    // the echo hears only its copy, the write's copy is then stripped, and the reply window ends
    // saying only the echo came: no "接收: ", no "复位成功".
    void firstWriteThroughAnEchoToASilentModule_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("button");
        QTest::newRow("calibration") << "tadjust" << "1.5" << "Command9";
        QTest::newRow("restart") << "" << "" << "Command38";
        QTest::newRow("reset") << "" << "" << "Command25";
    }
    void firstWriteThroughAnEchoToASilentModule() {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, button);
        LineSim silent;
        QVERIFY(silent.start({"--silent", "--line-time"}));
        EchoRelay relay;
        QVERIFY(relay.start(silent.path()));
        Stored().setValue("Config/ReplyTimeout", "200"); // each reply window ends in few polls
        openWindow(relay.path());
        QVERIFY(w->oComm().PortOpen());
        if (!control.isEmpty()) {
            enter(control, value);
        }
        click(button);
        const QString ended = "应答超时(200 ms): 只收到适配器回波\r\n";
        // The read that learns the echo, then the write: each ends with only its echo.
        QVERIFY2(pollUntil([&] { return w->MonitorText().count(ended) == 2; }, 400), qPrintable(w->MonitorText()));
        QVERIFY(!w->MonitorText().contains("接收: "));
        QCOMPARE(w->MonitorText().count("发送: "), 2);
        QVERIFY(messages.isEmpty());
    }

    // On a paced line, a box shows what the module holds after a write: the value it answered
    // with (a typed 0.35 is stored as 0.4, a typed -1 as 65535), and after a value refused before
    // it went out, the module's value instead of the refused text.
    void boxesShowWhatTheModuleHolds() {
        sim = std::make_unique<LineSim>();
        QVERIFY(sim->start({"--steady", "--line-time"}));
        openWindow(sim->path());
        QVERIFY(w->oComm().PortOpen());
        const auto idle = [&] { return w->QueuedRequests() == 0 && !w->Exchange().Waiting() && !w->Timer1()->isActive(); };
        enter("tadjust", "0.35");
        click("Command9");
        QVERIFY2(pollUntil([&] { return idle() && shown("tadjust") == "0.4"; }), qPrintable(w->MonitorText()));
        enter("tadjust", "20");
        click("Command9");
        QCOMPARE(messages.size(), 1); // refused: out of the range the module takes; nothing sent
        QVERIFY(idle());
        QCOMPARE(shown("tadjust"), QString("0.4"));
        enter("PWM_DATA", "-1");
        get<QPushButton>("Command39")->click();
        QVERIFY2(pollUntil([&] { return idle() && shown("PWM_DATA") == "65535"; }), qPrintable(w->MonitorText()));
    }

    // Noise on the line before and after the answers: each read shows its own register's value,
    // and noise is never shown as a reply.
    void readsThroughNoise() {
        sim = std::make_unique<LineSim>();
        QVERIFY(sim->start({"--steady", "--garbage", "6", "--garbage-every", "20", "--seed", "3"}));
        openWindow(sim->path());
        QVERIFY(w->oComm().PortOpen());
        for (int round = 0; round < 3; ++round) {
            for (const auto& [button, control, value] : {std::tuple{"Command8", "TC", "23.5"}, std::tuple{"Command20", "fhGPRSaddr", "1"},
                                                         std::tuple{"Command36", "random_ID", "14972"}}) {
                click(button);
                QVERIFY2(pollUntil([&] { return shown(control) == QString(value); }), qPrintable(w->MonitorText()));
                while (w->QueuedRequests() > 0 || w->Exchange().Waiting()) {
                    QVERIFY(pollUntil([&] { return !w->Exchange().Waiting(); }));
                }
            }
        }
        const QStringList lines = w->MonitorText().split("\r\n");
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] == "接收: ") {
                QVERIFY2(lines[i + 1].startsWith("01 03 02 "), qPrintable(lines[i + 1]));
            }
        }
        QVERIFY(!w->MonitorText().contains("应答超时"));
    }

    // Each frame is taken for what it is. A second click waits for the first one's answer. Two
    // frames of the awaited shape in one reply window (the module's automatic frame, then the
    // answer) cannot be told apart: neither fills the field nor TC, and the reads of the run are
    // asked again in a shape no automatic frame has, which the monitor says once. From then on
    // every read goes in such a shape, and an unasked automatic frame shows the live temperature.
    // The two frames come in one write, and a byte at a time as a paced line brings them.
    void framesAreTakenForWhatTheyAre_data() {
        QTest::addColumn<bool>("byteByByte");
        QTest::newRow("one write") << false;
        QTest::newRow("byte by byte") << true;
    }
    void framesAreTakenForWhatTheyAre() {
        QFETCH(bool, byteByByte);
        PtyMaster module;
        QVERIFY(module.ok());
        openWindow(module.path());
        QVERIFY(w->oComm().PortOpen());
        QCOMPARE(w->ReplyKind(), 0);

        click("Command7");
        click("Command36"); // waits for the speed read's answer
        QCOMPARE(w->QueuedRequests(), std::size_t(1));
        QCOMPARE(hexOf(module.read()), framedHex("01 03 00 03 00 01"));
        QVERIFY(module.write(framed("01 03 02 00 06")));
        receive("bt");
        QCOMPARE(shown("bt"), QString("19200"));
        QCOMPARE(hexOf(module.read()), framedHex("01 03 00 21 00 01")); // then the ID read goes out
        QVERIFY(module.write(framed("01 03 02 3A 7C")));
        receive("random_ID");
        QCOMPARE(shown("random_ID"), QString("14972"));
        QCOMPARE(shown("bt"), QString("19200"));

        const QString note = "检测到模块的自动发送帧: 此后读取改用自动帧没有的寄存器数, 以免把自动帧当作应答";
        click("Command20");
        QCOMPARE(hexOf(module.read()), framedHex("01 03 00 01 00 01"));
        const QByteArray two = framed("01 03 02 00 EF") + framed("01 03 02 00 09");
        QVERIFY(byteByByte ? ArriveByteByByte(module, w->oComm(), *layer, kPort, now, two) : module.write(two));
        receive("fhGPRSaddr");
        QCOMPARE(shown("fhGPRSaddr"), QString(" "));
        QCOMPARE(shown("TC"), QString());
        QVERIFY2(w->MonitorText().contains("接收: \r\n" + framedHex("01 03 02 00 EF") + "\r\n接收: \r\n" +
                                          framedHex("01 03 02 00 09") + "\r\n" + note + "\r\n发送: \r\n"), qPrintable(w->MonitorText()));
        // Every read answered in this run is asked again, in its order: the speed, the ID, the
        // station; one automatic frame before an answer would have shifted them all.
        QVERIFY(answerBlock(module, module::kRegBaud, 0x0006));
        receive("bt");
        QVERIFY(answerBlock(module, module::kRegId, 0x3A7C));
        receive("random_ID");
        QVERIFY(answerBlock(module, module::kRegStation, 0x0009));
        receive("fhGPRSaddr");
        QCOMPARE(shown("fhGPRSaddr"), QString("9"));
        QCOMPARE(shown("bt"), QString("19200"));
        QCOMPARE(shown("random_ID"), QString("14972"));

        QVERIFY(module.write(framed("01 03 02 00 EB"))); // unasked: the module's own sending
        receive("TC");
        QCOMPARE(shown("TC"), QString("23.5"));
        QVERIFY(w->MonitorText().endsWith("接收: \r\n" + framedHex("01 03 02 00 EB") + "\r\n"));
        click("Command36");
        QVERIFY(answerBlock(module, module::kRegId, 0x3A7D));
        receive("random_ID");
        QCOMPARE(shown("random_ID"), QString("14973"));
        QCOMPARE(w->MonitorText().count(note), 1);
    }

    // The measurements shown as numbers are told with when their bytes came, from answers and
    // from the module's automatic frames; the error mark and the settings are not.
    void measurementsAreTold_data() {
        QTest::addColumn<QString>("button"); // empty: nothing asked, the module's own frame
        QTest::addColumn<QString>("frame");  // without its CRC
        QTest::addColumn<QString>("told");   // register (hex) = value, each
        // clang-format off
        QTest::newRow("temperature read") << "Command8" << "01 03 02 00 EB" << "0=23.5";
        QTest::newRow("module temperature read") << "Command11" << "01 03 02 FF FB" << "5=-0.5";
        QTest::newRow("resistance read") << "Command41" << "01 03 02 04 44" << "50=1092";
        QTest::newRow("error mark") << "Command8" << "01 03 02 F8 00" << "";
        QTest::newRow("a setting") << "Command10" << "01 03 02 00 EB" << "";
        QTest::newRow("automatic, one register") << "" << "01 03 02 00 EC" << "0=23.6";
        QTest::newRow("automatic, three registers") << "" << "01 03 06 00 EB 00 FA 04 44" << "0=23.5 5=25 50=1092";
        QTest::newRow("automatic, sensor fault") << "" << "01 03 06 F8 00 00 FA 04 44" << "5=25 50=1092";
        // clang-format on
    }
    void measurementsAreTold() {
        QFETCH(QString, button);
        QFETCH(QString, frame);
        QFETCH(QString, told);
        PtyMaster module;
        QVERIFY(onScripted(module));
        QSignalSpy spy(w.get(), &frmMain::ValueShown);
        if (!button.isEmpty()) {
            click(button);
            QVERIFY(!module.read().isEmpty());
        }
        now += 120;
        QVERIFY(module.write(framed(frame)));
        const std::uint32_t takenAt = now; // the first poll of the receive takes the bytes
        receive();
        QStringList got;
        for (const auto& args : spy) {
            got << QString::number(args[0].value<std::uint16_t>(), 16) + "=" + QString::number(args[1].toDouble());
            QCOMPARE(args[2].value<std::uint32_t>(), takenAt); // the poll that took the bytes
        }
        QCOMPARE(got.join(' '), told);
    }

    // With station 0 the read is the broadcast frame, exactly these 8 bytes.
    void broadcastReadFrame() {
        PtyMaster module;
        QVERIFY(module.ok());
        openWindow(module.path());
        QVERIFY(w->oComm().PortOpen());
        get<QLineEdit>("Slaveaddr")->setText("0");
        click("Command8");
        QCOMPARE(hexOf(module.read()), QString("00 03 00 00 00 01 85 DB"));
        QVERIFY(module.write(framed("01 03 02 00 EB"))); // any station answers a broadcast
        receive("TC");
        QCOMPARE(shown("TC"), QString("23.5"));
        click("Command9"); // tadjust still empty: refused, nothing more on the line
        QCOMPARE(module.read(0), QByteArray());
        get<QLineEdit>("tadjust")->setText("-1.5");
        // A fractional station is no neighbour's: rounded, it would be another module's address.
        get<QLineEdit>("Slaveaddr")->setText("2.5");
        messages.clear();
        click("Command9");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QString("站地址应为0~255的整数，步长 1"));
        QCOMPARE(module.read(0), QByteArray());
        get<QLineEdit>("Slaveaddr")->setText("2");
        click("Command9");
        QCOMPARE(hexOf(module.read()), framedHex("02 06 00 04 FF F1"));
    }

    // A refused click changes nothing: no box but its own, nothing on the line, nothing logged,
    // the previous kind in force and the control as it was.
    void refusedBeforeAnythingChanges_data() {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        const int info = QMessageBox::Information;
        const int none = QMessageBox::NoIcon;
        const QString station = "站地址应为0~255的整数";
        // clang-format off
        QTest::newRow("station 300, read") << "300" << "TC" << "5" << "Command8" << station << info;
        QTest::newRow("station -1, read") << "-1" << "bt" << "300" << "Command7" << station << info;
        QTest::newRow("station letters, read") << "abc" << "RESDATA" << "5" << "Command41" << station << info;
        QTest::newRow("station empty, fixed") << "" << "" << "" << "Command38" << station << info;
        QTest::newRow("station 256, set") << "256" << "tadjust" << "1" << "Command9" << station << info;
        QTest::newRow("tadjust 12.8") << "1" << "tadjust" << "12.8" << "Command9" << "传感器温度校准(-12.8-12.7): 请输入-12.8~12.7之间的数值" << info;
        QTest::newRow("ntcjust empty") << "1" << "ntcjust" << "" << "Command43" << "冷端温度校准(-12.8-12.7): 请输入-12.8~12.7之间的数值" << info;
        QTest::newRow("station field blank") << "1" << "fhGPRSaddr" << " " << "Command21" << "站地址设置: 请输入0~255之间的整数" << info;
        QTest::newRow("station field 300") << "1" << "fhGPRSaddr" << "300" << "Command21" << "站地址设置: 请输入0~255之间的整数" << info;
        QTest::newRow("station field 0.5") << "1" << "fhGPRSaddr" << "0.5" << "Command21" << "站地址设置: 请输入0~255之间的整数，步长 1" << info;
        QTest::newRow("station 0.5, read") << "0.5" << "TC" << "5" << "Command8" << station + "，步长 1" << info;
        QTest::newRow("interval 1e999") << "1" << "SNEDTIME" << "1e999" << "Command27" << "自动发送时间间隔（0.1S）: 请输入0.1~25.5之间的数值" << info;
        QTest::newRow("DEAT 0") << "1" << "DEAT" << "0" << "Command14" << "DE驱动提前时间（us): 请输入1~255之间的整数" << info;
        QTest::newRow("PWM_DATA 65535") << "1" << "PWM_DATA" << "65535" << "Command39" << "PWM值设置: 请输入-32768~32767之间的整数" << info;
        QTest::newRow("bt nothing selected") << "1" << "bt" << "" << "Command6" << "请先选择\r\n" << none;
        QTest::newRow("sensor nothing selected") << "1" << "sensor_type" << "" << "Command34" << "请先选择\r\n" << none;
        QTest::newRow("DEP nothing selected") << "1" << "DEP" << "" << "Command17" << "请先选择\r\n" << none;
        QTest::newRow("protocol nothing selected") << "1" << "protocol" << "" << "Command3" << "请先选择\r\n" << none;
        // clang-format on
    }
    void refusedBeforeAnythingChanges() {
        QFETCH(QString, station);
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(int, icon);
        PtyMaster module;
        QVERIFY(module.ok());
        openWindow(module.path());
        QVERIFY(w->oComm().PortOpen());
        click("Command11"); // the kind that must stay in force
        QVERIFY(!module.read().isEmpty());
        if (!control.isEmpty()) {
            enter(control, value);
        }
        get<QLineEdit>("Slaveaddr")->setText(station);
        const QString monitor = w->MonitorText();
        const QString before = control.isEmpty() ? QString() : shown(control);
        click(button);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, message);
        QCOMPARE(messages[0].title, QString("TVK58调试软件"));
        QCOMPARE(int(messages[0].icon), icon);
        QCOMPARE(module.read(0), QByteArray());
        QCOMPARE(w->MonitorText(), monitor);
        QCOMPARE(w->ReplyKind(), 3);
        if (!control.isEmpty()) {
            QCOMPARE(shown(control), before);
        }
        // The earlier request's reply is still decoded under its kind.
        QVERIFY(module.write(framed("01 03 02 00 EB")));
        receive();
        QCOMPARE(shown("Module_T"), QString("23.5"));
    }

    // What the protocol box shows is what is written: typed text is no selection.
    void typedProtocolIsNoSelection() {
        PtyMaster module;
        QVERIFY(module.ok());
        openWindow(module.path());
        auto* protocol = get<QComboBox>("protocol");
        QCOMPARE(protocol->currentText(), QString("请选择"));
        protocol->setCurrentIndex(1);
        protocol->setEditText("协议9");
        click("Command3");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QString("请先选择\r\n"));
        QCOMPARE(module.read(0), QByteArray());
    }

    // With the port closed every button stores its kind, empties what a read empties, and
    // the message comes; nothing is logged.
    void portClosed() {
        PtyMaster module;
        QVERIFY(module.ok());
        openWindow(module.path(), {}, false);
        QVERIFY(!w->oComm().PortOpen());
        const QString monitor = w->MonitorText();
        for (const auto& row : regs::kRegisters) {
            const ui::ControlRow& c = ui::ControlsOf(row);
            const QString control = QString::fromUtf8(c.control.data(), qsizetype(c.control.size()));
            for (std::size_t which = 0; which < c.set.size(); ++which) {
                const ui::SetControl& b = c.set[which];
                if (b.button.empty()) {
                    continue;
                }
                const QString name = QString::fromLatin1(b.button.data(), qsizetype(b.button.size()));
                if (c.kind == ui::ControlKind::Text) {
                    enter(control, QString::fromStdString(AcceptedRange(row, row.set[which]).min));
                } else if (!row.entries.empty()) {
                    get<QComboBox>(control)->setCurrentIndex(0);
                }
                click("Command8");
                messages.clear();
                click(name);
                QVERIFY2(messages.size() == 1 && messages[0].text == "串口未打开!", qPrintable(name));
                QCOMPARE(messages[0].icon, QMessageBox::Information);
                QCOMPARE(w->ReplyKind(), b.replyKind);
            }
            if (!c.readButton.empty() && c.empty != ui::Empty::Keep) {
                if (c.kind == ui::ControlKind::Text) {
                    enter(control, "5");
                } else {
                    get<QComboBox>(control)->setCurrentIndex(0);
                }
                messages.clear();
                click(QString::fromLatin1(c.readButton.data(), qsizetype(c.readButton.size())));
                QCOMPARE(messages.size(), 1);
                QCOMPARE(w->ReplyKind(), c.readKind);
                QCOMPARE(shown(control), QString(c.empty == ui::Empty::Blank ? " " : ""));
            }
        }
        QCOMPARE(w->MonitorText(), monitor);
        QCOMPARE(module.read(0), QByteArray());
    }
};

QTEST_MAIN(TestRegisters)
#include "test_registers.moc"
