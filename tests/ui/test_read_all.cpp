// 读取全部 against the simulated module, its state set by its options and by writes from
// libmodbus before the window opens: every value shown equals the module's, read in the order of
// the frames, one request on the line at a time; a button press and a poller's read during it wait
// their turn; refused as a read button refuses; closing the port ends it. Time moves only by the
// injected clock and timers fired by hand.
#include "frm_main.h"
#include "message_box.h"
#include "pty_master.h"
#include "qt_serial_layer.h"
#include "sim_pace.h"
#include "window_controls.h"
#include "window_fixture.h"
#include "window_poll.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace tvk58;
using namespace tvk58::test;

namespace {

constexpr int kPort = 1;
constexpr int kStation = 7;

// The module's state beyond its options, written before the window opens: register, value.
constexpr std::pair<int, int> kWritten[] = {
    {0x0004, 3},      {0x0006, 0xFFFB}, {0x0007, 0x1E}, {0x000F, 25},   {0x0010, 1},     {0x010B, 2},
    {0x010C, 33},     {0x010D, 44},     {0x010E, 55},   {0x01A4, 1234}, {0x021C, 2000}, {0x0230, 0xFF9C},
};

// What each control shows of that state (the lamp its colour).
const QMap<QString, QString> kShown = {
    {"TC", "32"}, // 31.7 and the calibration's 0.3
    {"autosenden", "#000000"},
    {"usart_stop", "2.0"},
    {"fhGPRSaddr", "7"},
    {"SNEDTIME", "2.5"},
    {"usart_PS", "NONE"},
    {"bt", "19200"},
    {"protocol", "协议2"},
    {"RESDATA", "1123"}, // a PT100 at 31.7 °C, in 0.1 Ω
    {"tadjust", "0.3"},
    {"random_ID", "4660"},
    {"Module_T", "24.5"}, // 25 and the cold junction's -0.5
    {"ntcjust", "-0.5"},
    {"sensor_type", "RES"},
    {"DEP", "温控PWM（0-20）"},
    {"DEAT", "33"},
    {"DEDT", "44"},
    {"PWM_PSC", "55"},
    {"PWM_DATA", "1234"},
    {"DACOUT_Conversion_H", "200"},
    {"DACOUT_Conversion_L", "-10"},
};

QString hexOf(const Bytes& bytes) { return QString::fromStdString(GetHEXString(bytes)); }
QString hexOf(const QByteArray& bytes) { return hexOf(Bytes(bytes.begin(), bytes.end())); }
QString nameOf(std::string_view name) { return QString::fromLatin1(name.data(), qsizetype(name.size())); }

} // namespace

class TestReadAll : public QObject, WindowFixture {
    Q_OBJECT

    std::unique_ptr<LineSim> sim;

    // The simulated module at 19200 8N2, station 7, its state set; then the window opened on it.
    bool onModule(bool advanced = false) {
        sim = std::make_unique<LineSim>();
        if (!sim->start({"--steady", "--temperature", "31.7", "--station", QString::number(kStation), "--baud",
                         "19200", "--stop", "2", "--id", "4660"})) {
            return false;
        }
        {
            Master master(sim->path(), 19200, 'N', 2);
            for (const auto& [reg, value] : kWritten) {
                if (!master.ok() || master.write(kStation, reg, value) != 0) {
                    qWarning("module refused %04X = %d", reg, value);
                    return false;
                }
            }
        }
        openWindow(sim->path(), {"19200", 1, QString::number(kStation)});
        w->SetAdvanced(advanced);
        return w->oComm().PortOpen();
    }

    template <class T> T* get(const QString& name) const { return ControlOf<T>(*w, name); }
    QString shown(const QString& control) const { return ShownIn(*w, control); }
    bool pollUntil(const std::function<bool()>& done) { return PollWindowUntil(*w, *layer, kPort, now, done, 400); }
    int answers() const { return int(w->MonitorText().count("接收: ")); }

    // The frames sent, in order, from the monitor; each must have its answer before the next.
    QStringList sent() const {
        QStringList frames;
        const QStringList lines = w->MonitorText().split("\r\n");
        QString last;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] == "发送: " || lines[i] == "接收: ") {
                if (lines[i] == last) {
                    qWarning("two %s in a row before %s", qPrintable(last), qPrintable(lines[i + 1]));
                    return {};
                }
                last = lines[i];
                if (lines[i] == "发送: ") {
                    frames << lines[i + 1];
                }
            }
        }
        return frames;
    }
    // The read of a register, as the line carries it.
    static QString readFrame(std::uint16_t reg) {
        return hexOf(AppendCRC({kStation, 3, std::uint8_t(reg >> 8), std::uint8_t(reg), 0, 1}));
    }
    // The registers of the frames on screen with a read button, in reading order: across, then
    // down; the frames right of the usual area (the advanced view's) after the others.
    QList<std::uint16_t> framesInReadingOrder() const {
        const int usualRight = get<QPlainTextEdit>("txtMonitor")->geometry().right();
        QList<std::pair<std::tuple<bool, int, int>, std::uint16_t>> frames;
        for (const auto& row : ui::kControls) {
            auto* f = row.frame.empty() ? nullptr : w->findChild<QGroupBox*>(nameOf(row.frame));
            if (f && f->isVisibleTo(w.get()) && !row.readButton.empty()) {
                frames.append({{f->x() > usualRight, f->y(), f->x()}, row.reg});
            }
        }
        std::sort(frames.begin(), frames.end());
        QList<std::uint16_t> regs;
        for (const auto& f : frames) {
            regs << f.second;
        }
        return regs;
    }

private slots:
    void initTestCase() { HookWindow(); }
    void cleanup() {
        closeWindow();
        sim.reset();
    }

    // Every value shown is the module's, read in the order of the frames and told as the reads
    // tell it; in the usual view the hidden frames are not read.
    void showsTheModule_data() {
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("usual view, F5") << false << false;
        QTest::newRow("advanced view, the monitor's menu") << true << true;
    }
    void showsTheModule() {
        QFETCH(bool, advanced);
        QFETCH(bool, fromMenu);
        QVERIFY(onModule(advanced));
        for (const auto& row : ui::kControls) {
            if (row.hidden && row.kind == ui::ControlKind::Text) {
                get<QLineEdit>(nameOf(row.control))->setText("x");
            }
        }
        QSignalSpy told(w.get(), &frmMain::ValueShown);
        if (fromMenu) {
            const std::unique_ptr<QMenu> menu = w->BuildMonitorMenu();
            const auto actions = menu->actions();
            const auto entry =
                std::find_if(actions.begin(), actions.end(), [](QAction* a) { return a->text() == "读取全部"; });
            QVERIFY(entry != actions.end());
            QCOMPARE((*entry)->shortcut(), QKeySequence(Qt::Key_F5));
            (*entry)->trigger();
        } else {
            w->show();
            QApplication::setActiveWindow(w.get());
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
            QTest::keyClick(w.get(), Qt::Key_F5);
        }
        const QList<std::uint16_t> order = framesInReadingOrder();
        QCOMPARE(order.size(), advanced ? 21 : 14);
        QCOMPARE(int(w->QueuedRequests()), order.size() - 1); // the first is on the line
        QVERIFY2(pollUntil([&] { return answers() == order.size(); }), qPrintable(w->MonitorText()));
        QCOMPARE(w->QueuedRequests(), std::size_t(0));

        QStringList expected;
        for (std::uint16_t reg : order) {
            expected << readFrame(reg);
        }
        QCOMPARE(sent(), expected);
        for (const auto& row : ui::kControls) {
            if (row.readButton.empty()) {
                continue;
            }
            const QString control = nameOf(row.control);
            // A hidden frame in the usual view keeps what it held.
            const QString untouched = row.kind == ui::ControlKind::Text ? "x" : "";
            const QString want = !row.hidden || advanced ? kShown[control] : untouched;
            QVERIFY2(shown(control) == want, qPrintable(control + ": " + shown(control)));
        }
        QStringList measurements;
        for (const auto& args : told) {
            measurements << QString::number(args[0].value<std::uint16_t>(), 16) + "=" +
                                QString::number(args[1].toDouble());
        }
        QCOMPARE(measurements.join(' '), QString("0=32 50=1123 5=24.5"));
        QVERIFY(messages.isEmpty());
    }

    // A button pressed and a poller's read asked while 读取全部 runs go after its reads, one at a
    // time; a second 读取全部 or a second poll of the register meanwhile adds nothing.
    void othersWaitTheirTurn() {
        QVERIFY(onModule());
        w->ReadAll();
        const int reads = int(w->QueuedRequests()) + 1;
        // Three of its reads gone out, the rest still waiting.
        QVERIFY(pollUntil([&] { return int(w->QueuedRequests()) <= reads - 3; }));
        QVERIFY(w->QueuedRequests() > 0);
        get<QLineEdit>("tadjust")->setText("1.2");
        QTest::mouseClick(get<QPushButton>("Command9"), Qt::LeftButton);
        w->RequestRead(module::kRegTemperature, RequestSource::Poller);
        QVERIFY(w->Requests().Waiting(RequestSource::Poller));
        // Neither a second poll of the same register nor a second 读取全部 adds anything.
        const std::size_t waiting = w->QueuedRequests();
        w->RequestRead(module::kRegTemperature, RequestSource::Poller);
        w->ReadAll();
        QCOMPARE(w->QueuedRequests(), waiting);
        QVERIFY(pollUntil([&] { return answers() == reads + 2; }));
        QCOMPARE(w->QueuedRequests(), std::size_t(0));

        const QStringList frames = sent();
        QCOMPARE(frames.size(), reads + 2);
        QCOMPARE(frames[reads], hexOf(AppendCRC({kStation, 6, 0, 4, 0, 12})));
        QCOMPARE(frames[reads + 1], readFrame(module::kRegTemperature));
        QCOMPARE(shown("tadjust"), QString("1.2")); // what the module answered the write with
        QCOMPARE(shown("TC"), QString("32.9"));     // read after it: 31.7 and 1.2
        QVERIFY(!w->Requests().Waiting(RequestSource::Poller));
        QVERIFY(messages.isEmpty());
    }

    // Refused before anything changes, once, with what a read button says.
    void refusedAsAReadButtonIs_data() {
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("message");
        QTest::newRow("port closed") << "7" << false << "串口未打开!";
        QTest::newRow("station 300") << "300" << true << "站地址应为0~255的整数";
    }
    void refusedAsAReadButtonIs() {
        QFETCH(QString, station);
        QFETCH(bool, open);
        QFETCH(QString, message);
        PtyMaster module;
        QVERIFY(module.ok());
        openWindow(module.path(), {"9600", 0, QString::number(kStation)}, open);
        QCOMPARE(w->oComm().PortOpen(), open);
        get<QLineEdit>("Slaveaddr")->setText(station);
        get<QLineEdit>("TC")->setText("5");
        const QString monitor = w->MonitorText();
        w->ReadAll();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, message);
        QCOMPARE(messages[0].icon, QMessageBox::Information);
        QCOMPARE(shown("TC"), QString("5"));
        QCOMPARE(w->MonitorText(), monitor);
        QCOMPARE(module.read(0), QByteArray());
    }

    // Closing the port ends 读取全部: opened again, nothing more goes out. A poller's read with the
    // port closed is no read.
    void closingThePortEndsIt() {
        PtyMaster module;
        QVERIFY(module.ok());
        openWindow(module.path(), {"9600", 0, QString::number(kStation)});
        w->ReadAll();
        QCOMPARE(hexOf(module.read()), readFrame(module::kRegTemperature));
        QVERIFY(w->Requests().Waiting(RequestSource::ReadAll));
        QTest::mouseClick(get<QPushButton>("cmdClosePort"), Qt::LeftButton);
        QCOMPARE(w->QueuedRequests(), std::size_t(0));
        QVERIFY(!w->Requests().Waiting(RequestSource::ReadAll));
        // A poller's read with the port closed opens no box and waits for nothing.
        w->RequestRead(module::kRegTemperature, RequestSource::Poller);
        QVERIFY(messages.isEmpty());
        QCOMPARE(w->QueuedRequests(), std::size_t(0));
        QTest::mouseClick(get<QPushButton>("cmdOpenPort"), Qt::LeftButton);
        QVERIFY(w->oComm().PortOpen());
        now += 5000;
        QVERIFY(QMetaObject::invokeMethod(w->timerPCComm(), "timeout"));
        QCOMPARE(module.read(0), QByteArray());
    }
};

QTEST_MAIN(TestReadAll)
#include "test_read_all.moc"
