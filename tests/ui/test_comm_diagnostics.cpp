// What the window tells about the line, against the simulated module and its faults, the echoing
// adapter and the libmodbus slave: the diagnostics model fed by the pipeline, the diagnostics
// window, the hint after time-outs in a row, and the monitor's context menu (save, times, the log
// file, the stored line limit). Time moves only by the injected clock and timers fired by hand.
#include "csv.h"
#include "echo_relay.h"
#include "file_dialog.h"
#include "frm_diagnostics.h"
#include "frm_main.h"
#include "message_box.h"
#include "pty_pair.h"
#include "qt_serial_layer.h"
#include "sim_pace.h"
#include "window_controls.h"
#include "window_fixture.h"
#include "window_poll.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <optional>

using namespace tvk58;
using namespace tvk58::test;

namespace {

constexpr int kPort = 1;

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("(no file %1)").arg(path);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// A CSV file after its byte-order mark, each line's fields read by the codec's reader and joined
// by " | ".
QStringList csvRows(const QByteArray& csv) {
    const std::string text = csv.toStdString();
    QStringList rows;
    if (!text.starts_with(kUtf8Bom)) {
        return {"(no byte-order mark)"};
    }
    std::size_t at = kUtf8Bom.size();
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        QStringList fields;
        for (const std::string& field : CsvFields(std::string_view(text).substr(at, end - at))) {
            fields << QString::fromStdString(field);
        }
        rows << fields.join(" | ");
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return rows;
}

// The table's header and rows, their cells joined as csvRows joins fields.
QStringList tableRows(const QAbstractItemModel* table) {
    QStringList rows;
    for (int row = -1; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            cells << (row < 0 ? table->headerData(column, Qt::Horizontal)
                              : table->index(row, column).data())
                         .toString();
        }
        rows << cells.join(" | ");
    }
    return rows;
}

// The actions of a menu by their text, a submenu's by "menu/text"; without a shortcut's column.
QMap<QString, QAction*> actionsOf(QMenu* menu, const QString& prefix = {}) {
    QMap<QString, QAction*> found;
    for (QAction* a : menu->actions()) {
        const QString text = prefix + a->text().section('\t', 0, 0);
        if (a->menu()) {
            found.insert(actionsOf(a->menu(), text + "/"));
        } else if (!a->isSeparator()) {
            found[text] = a;
        }
    }
    return found;
}

} // namespace

class TestCommDiagnostics : public QObject, WindowFixture {
    Q_OBJECT

  public:
    TestCommDiagnostics() : WindowFixture(100000) {}

  private:
    std::unique_ptr<LineSim> sim;
    std::unique_ptr<EchoRelay> relay;

    // The window on the simulated module started with args, or behind an echoing adapter.
    bool onSim(const QStringList& args, bool echo = false) {
        sim = std::make_unique<LineSim>();
        if (!sim->start(args)) {
            return false;
        }
        QString device = sim->path();
        if (echo) {
            relay = std::make_unique<EchoRelay>();
            if (!relay->start(device)) {
                return false;
            }
            device = relay->path();
        }
        openWindow(device);
        return w->oComm().PortOpen();
    }

    void click(const QString& button) { QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton); }
    void fire(QTimer* timer) { QVERIFY(QMetaObject::invokeMethod(timer, "timeout")); }
    // Bytes on the line until the frame is complete, then Timer1's tick shows them.
    bool receive() {
        if (!PollUntilComplete(w->oComm(), *layer, kPort, now)) {
            return false;
        }
        return QMetaObject::invokeMethod(w->Timer1(), "timeout");
    }
    // The reply window ends unanswered; with quiet, the quiet wait after it too.
    void timeOut(bool quiet = true) {
        now += std::uint32_t(w->ReplyWindowMs());
        fire(w->timerPCComm());
        if (quiet) {
            now += std::uint32_t(w->ReplyWindowMs());
            fire(w->timerPCComm());
        }
    }
    QString counters() const {
        const auto& c = w->CommDiagnostics().Totals();
        return QString("req %1 ans %2 to %3 crc %4 exc %5 echo %6 late %7 tx %8 rx %9")
            .arg(c.requests)
            .arg(c.answers)
            .arg(c.timeOuts)
            .arg(c.crcFailures)
            .arg(c.Exceptions())
            .arg(c.echoes)
            .arg(c.lateDropped)
            .arg(c.bytesSent)
            .arg(c.bytesReceived);
    }
    QStringList verdicts() const {
        QStringList out;
        for (const auto& e : w->CommDiagnostics().Events()) {
            out << DiagnosticsEvents::VerdictText(e).section(',', 0, 0);
        }
        return out;
    }
    QString shownValue(const char* name) const { return w->DiagnosticsWindow()->findChild<QLabel*>(name)->text(); }

private slots:
    void initTestCase() { HookWindow(); }
    void cleanup() {
        closeWindow();
        relay.reset();
        sim.reset();
        ClearHooked();
    }

    // One read of the temperature against each fault: what the model counts and calls each piece.
    void oneReadCounted_data() {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("replies"); // frames that come before the reply window ends
        QTest::addColumn<bool>("timesOut");
        QTest::addColumn<QString>("counters");
        QTest::addColumn<QStringList>("verdicts");
        QTest::newRow("answer") << "sim" << QStringList{"--steady"} << "Command8" << 1 << false
                                << "req 1 ans 1 to 0 crc 0 exc 0 echo 0 late 0 tx 8 rx 7"
                                << QStringList{"请求", "应答"};
        QTest::newRow("time-out") << "sim" << QStringList{"--silent"} << "Command8" << 0 << true
                                  << "req 1 ans 0 to 1 crc 0 exc 0 echo 0 late 0 tx 8 rx 0"
                                  << QStringList{"请求", "应答超时"};
        QTest::newRow("CRC failure") << "sim" << QStringList{"--bad-crc-every", "1"} << "Command8" << 1 << true
                                     << "req 1 ans 0 to 1 crc 1 exc 0 echo 0 late 0 tx 8 rx 7"
                                     << QStringList{"请求", "校验错误", "应答超时"};
        QTest::newRow("echo") << "echo" << QStringList{"--steady"} << "Command8" << 1 << false
                              << "req 1 ans 1 to 0 crc 0 exc 0 echo 1 late 0 tx 8 rx 15"
                              << QStringList{"请求", "适配器回波", "应答"};
        QTest::newRow("late") << "sim" << QStringList{"--latency", "300"} << "Command8" << 0 << true
                              << "req 1 ans 0 to 1 crc 0 exc 0 echo 0 late 1 tx 8 rx 7"
                              << QStringList{"请求", "应答超时", "迟到数据"};
        QTest::newRow("exception") << "libmodbus" << QStringList{} << "Command40" << 1 << false
                                   << "req 1 ans 0 to 0 crc 0 exc 1 echo 0 late 0 tx 8 rx 5"
                                   << QStringList{"请求", "异常响应: 功能码 83"};
    }
    void oneReadCounted() {
        QFETCH(QString, peer);
        QFETCH(QStringList, args);
        QFETCH(QString, button);
        QFETCH(int, replies);
        QFETCH(bool, timesOut);
        QFETCH(QString, counters);
        QFETCH(QStringList, verdicts);
        QVERIFY(peer == "libmodbus" ? onLibmodbus() : onSim(args, peer == "echo"));
        if (peer == "echo") {
            w->SetEchoMode(EchoMode::On);
        }
        // A late answer is late by order, not by the module's latency alone: the module is held
        // from before the request until the reply window has ended, so that a slow run of this
        // process cannot let the answer in before the window's time-out takes the line.
        const bool late = args.contains("--latency");
        std::optional<HeldProcess> held =
            late ? std::optional<HeldProcess>(std::in_place, sim->process()) : std::nullopt;
        const std::uint32_t sentAt = now;
        click(button);
        QCOMPARE(w->CommDiagnostics().Totals().requests, std::uint64_t(1));
        // Bytes are taken by the first poll that finds them, so the answer's time is the clock at
        // the start of the receive that brought it.
        std::uint32_t answeredAt = 0;
        for (int i = 0; i < replies; ++i) {
            answeredAt = now;
            QVERIFY(receive());
            if (peer == "echo" && w->CommDiagnostics().Totals().answers == 0) {
                answeredAt = now;
                QVERIFY(receive()); // the answer came after the echo's own silence
            }
        }
        if (timesOut) {
            timeOut(!late);
        }
        if (late) {
            QVERIFY(held->release());
            QVERIFY(receive()); // in the quiet wait after the time-out
            // Said once, whole (the 7 bytes of the answer), however its bytes came.
            const QStringList said = w->MonitorText().split("\r\n").filter("超时后收到的迟到数据, 已丢弃: ");
            QCOMPARE(said.size(), 1);
            QCOMPARE(said[0].section(": ", 1).split(' ').size(), 7);
        }
        QCOMPARE(this->counters(), counters);
        QCOMPARE(this->verdicts(), verdicts);
        // The response time is what the clock moved from the request to the poll that took the
        // answer's last bytes.
        const auto& times = w->CommDiagnostics().Times();
        QCOMPARE(times.count, std::uint64_t(answeredAt != 0 && !timesOut ? 1 : 0));
        if (times.count == 1 && peer == "echo") {
            // The answer follows its echo by the module's latency: taken by one of the polls of
            // the receive that brought it.
            QVERIFY2(times.last >= answeredAt - sentAt && times.last <= now - sentAt, qPrintable(QString::number(times.last)));
        } else if (times.count == 1) {
            QCOMPARE(times.last, answeredAt - sentAt);
        }
        QVERIFY(messages.isEmpty());
    }

    // Three time-outs in a row at one station bring one hint line under the third; the run goes
    // on without another; a new station starts a run of its own.
    void hintAfterThreeTimeOutsInARow() {
        QVERIFY(onSim({"--silent"}));
        for (int i = 0; i < 4; ++i) {
            click("Command8");
            timeOut();
        }
        QString text = w->MonitorText();
        QCOMPARE(text.count("提示: "), 1);
        const QStringList lines = text.split("\r\n");
        const qsizetype hint = lines.indexOf(QRegularExpression("^提示: 站地址 1 连续 3 次应答超时, 请检查: .*"));
        QVERIFY2(hint > 0, qPrintable(text));
        QCOMPARE(lines[hint - 1], QString("应答超时(1000 ms): 未收到任何数据"));
        QCOMPARE(lines.mid(0, hint).count("应答超时(1000 ms): 未收到任何数据"), 3);
        for (const char* cause : {"波特率和校验位", "地址 0", "A/B", "终端电阻", "回波"}) {
            QVERIFY2(lines[hint].contains(cause), cause);
        }

        w->findChild<QLineEdit*>("Slaveaddr")->setText("2");
        for (int i = 0; i < 3; ++i) {
            click("Command8");
            timeOut();
        }
        text = w->MonitorText();
        QCOMPARE(text.count("提示: "), 2);
        QVERIFY(text.contains("提示: 站地址 2 连续 3 次应答超时"));
    }

    // The window's words for each kind of event, whatever the line brought.
    void eventTexts_data() {
        using V = Diagnostics::Verdict;
        using D = Diagnostics::Direction;
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("responseMs"); // -1: none
        QTest::addColumn<QString>("text");
        const auto hex = [](const char* text) {
            const Bytes b = AppendCRC(*GetByteArrForHexString(text));
            return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
        };
        QTest::newRow("request") << int(D::Sent) << int(V::Request) << hex("01 03 00 00 00 01")
                                 << -1 << "发送|请求";
        QTest::newRow("answer") << int(D::Received) << int(V::Answer) << hex("01 03 02 00 EB") << 35
                                << "接收|应答, 35 ms";
        QTest::newRow("answer untimed")
            << int(D::Received) << int(V::Answer) << hex("01 03 02 00 EB") << -1 << "接收|应答";
        QTest::newRow("exception") << int(D::Received) << int(V::Exception) << hex("01 83 02") << 25
                                   << "接收|异常响应: 功能码 83, 异常码 02 (非法数据地址)";
        QTest::newRow("exception unread")
            << int(D::Received) << int(V::Exception) << QByteArray("\x01") << -1 << "接收|异常响应";
        QTest::newRow("echo") << int(D::Received) << int(V::Echo) << hex("01 03 00 00 00 01") << -1
                              << "接收|适配器回波, 已滤除";
        QTest::newRow("late") << int(D::Received) << int(V::Late) << hex("01 03 02 00 EB") << -1
                              << "接收|迟到数据, 已丢弃";
        QTest::newRow("CRC failure") << int(D::Received) << int(V::Junk) << QByteArray("\x01\x03")
                                     << -1 << "接收|校验错误, 已丢弃";
        QTest::newRow("outside") << int(D::Received) << int(V::Outside)
                                 << hex("01 03 06 00 EB 01 2C 00 64") << -1 << "接收|请求之外的帧";
        QTest::newRow("time-out") << int(D::None) << int(V::TimedOut) << hex("01 03 00 00 00 01")
                                  << -1 << "|应答超时";
    }
    void eventTexts() {
        QFETCH(int, direction);
        QFETCH(int, verdict);
        QFETCH(QByteArray, bytes);
        QFETCH(int, responseMs);
        QFETCH(QString, text);
        Diagnostics::Event e;
        e.direction = Diagnostics::Direction(direction);
        e.verdict = Diagnostics::Verdict(verdict);
        e.bytes.assign(bytes.begin(), bytes.end());
        if (responseMs >= 0) {
            e.responseMs = std::uint32_t(responseMs);
        }
        QCOMPARE(DiagnosticsEvents::DirectionText(e.direction) + "|" +
                     DiagnosticsEvents::VerdictText(e),
                 text);
    }

    // The CSV: byte-order mark, every field quoted, lines ending in CR LF, each event's time of
    // day from the model's clock across the tick counter's wrap and midnight; a time-out shows no
    // bytes.
    void csvExport() {
        Diagnostics d;
        d.SetDayClock({4294967000u, 86399990u});
        const Bytes read = AppendCRC(*GetByteArrForHexString("01 03 00 00 00 01"));
        d.Sent(read, 4294967000u);
        d.Saw({LineEvent::Kind::Answer, AppendCRC(*GetByteArrForHexString("01 03 02 00 EB")), {}},
              4294967000u + 345);
        d.Sent(read, 4294967000u + 400);
        d.Saw({LineEvent::Kind::TimedOut, read, {}}, 4294967000u + 1400);
        const QByteArray csv = DiagnosticsEvents::Csv(d);
        QCOMPARE(QString::fromUtf8(csv.mid(qsizetype(kUtf8Bom.size()))),
                 QString("\"时间\",\"方向\",\"数据\",\"判定\"\r\n"
                         "\"23:59:59.990\",\"发送\",\"01 03 00 00 00 01 84 0A\",\"请求\"\r\n"
                         "\"00:00:00.335\",\"接收\",\"01 03 02 00 EB F8 0B\",\"应答, 345 ms\"\r\n"
                         "\"00:00:00.390\",\"发送\",\"01 03 00 00 00 01 84 0A\",\"请求\"\r\n"
                         "\"00:00:01.390\",\"\",\"\",\"应答超时\"\r\n"));
        QCOMPARE(csvRows(csv),
                 (QStringList{"时间 | 方向 | 数据 | 判定",
                              "23:59:59.990 | 发送 | 01 03 00 00 00 01 84 0A | 请求",
                              "00:00:00.335 | 接收 | 01 03 02 00 EB F8 0B | 应答, 345 ms",
                              "00:00:00.390 | 发送 | 01 03 00 00 00 01 84 0A | 请求",
                              "00:00:01.390 |  |  | 应答超时"}));
    }

    // F12 opens the window; it is a window of its own, not modal, and shows the model: counters,
    // response times and the events. 清零 starts them again, 保存 writes the CSV; reopening from
    // the menu shows the same window.
    void diagnosticsWindow() {
        QVERIFY(onSim({"--steady"}));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY(!w->DiagnosticsWindow());
        QTest::keyClick(w.get(), Qt::Key_F12);
        frmDiagnostics* d = w->DiagnosticsWindow();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QVERIFY(d->isWindow());
        QVERIFY(!d->isModal());
        QCOMPARE(d->windowTitle(), QString("通讯诊断"));
        for (const char* name : {"requests", "answers", "timeOuts", "crcFailures", "exceptions", "echoes",
                                 "lateDropped", "outside", "bytesSent", "bytesReceived", "lastResponse",
                                 "minResponse", "meanResponse", "maxResponse"}) {
            auto* value = d->findChild<QLabel*>(name);
            QVERIFY2(value && !value->accessibleName().isEmpty(), name);
        }
        QCOMPARE(shownValue("requests"), QString("0"));
        QCOMPARE(shownValue("lastResponse"), QString("—"));

        const std::uint32_t sentAt = now;
        click("Command8");
        const std::uint32_t answeredAt = now; // the first poll of the receive takes the answer
        QVERIFY(receive());
        QCOMPARE(shownValue("requests"), QString("1"));
        QCOMPARE(shownValue("answers"), QString("1"));
        QCOMPARE(shownValue("bytesReceived"), QString("7"));
        QCOMPARE(shownValue("lastResponse"), QString("%1 ms").arg(answeredAt - sentAt));
        QAbstractItemModel* table = d->Events()->model();
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnCount(), 4);
        QCOMPARE(table->headerData(3, Qt::Horizontal).toString(), QString("判定"));
        QCOMPARE(table->index(0, 1).data().toString(), QString("发送"));
        QCOMPARE(table->index(0, 2).data().toString(), QString("01 03 00 00 00 01 84 0A"));
        QCOMPARE(table->index(1, 3).data().toString(), QString("应答, %1 ms").arg(answeredAt - sentAt));
        QVERIFY(QTime::fromString(table->index(1, 0).data().toString(), "hh:mm:ss.zzz").isValid());

        // The file holds what the table shows, byte-order mark first, read back by the codec's
        // CSV reader.
        QTemporaryDir dir;
        answerFile = dir.filePath("d.csv");
        QTest::mouseClick(d->findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        const QByteArray saved = fileBytes(answerFile);
        QCOMPARE(saved, DiagnosticsEvents::Csv(w->CommDiagnostics()));
        QVERIFY(saved.startsWith(QByteArray::fromStdString(std::string(kUtf8Bom))));
        QCOMPARE(csvRows(saved), tableRows(table));

        QTest::mouseClick(d->findChild<QPushButton*>("cmdClear"), Qt::LeftButton);
        QCOMPARE(shownValue("requests"), QString("0"));
        QCOMPARE(shownValue("meanResponse"), QString("—"));
        QCOMPARE(table->rowCount(), 0);
        click("Command8");
        QVERIFY(receive());
        QCOMPARE(table->rowCount(), 2);

        d->close();
        std::unique_ptr<QMenu> menu = w->BuildMonitorMenu();
        actionsOf(menu.get()).value("通讯诊断…")->trigger();
        QCOMPARE(w->DiagnosticsWindow(), d);
        QVERIFY(d->isVisible());
        QVERIFY(messages.isEmpty());
    }

    // The menu's own entries after the standard ones, times off and the log off to begin with.
    void monitorMenuEntries() {
        openWindow("/nonexistent", {}, false);
        std::unique_ptr<QMenu> menu = w->BuildMonitorMenu();
        const auto actions = actionsOf(menu.get());
        for (const char* text : {"保存记录…", "显示时间戳", "持续记录到文件…", "通讯诊断…", "适配器回波/自动判断",
                                 "适配器回波/有回波", "适配器回波/无回波"}) {
            QVERIFY2(actions.contains(text), text);
        }
        QVERIFY(actions.value("显示时间戳")->isCheckable());
        QVERIFY(!actions.value("显示时间戳")->isChecked());
        QVERIFY(actions.value("持续记录到文件…")->isCheckable());
        QVERIFY(!actions.value("持续记录到文件…")->isChecked());
        QVERIFY(actions.value("适配器回波/自动判断")->isChecked());
        QCOMPARE(actions.value("通讯诊断…")->shortcut(), QKeySequence(Qt::Key_F12));
        // The standard entries come first.
        QVERIFY(menu->actions().indexOf(actions.value("保存记录…")) > 0);

        actions.value("适配器回波/有回波")->trigger();
        QCOMPARE(w->EchoModeSetting(), EchoMode::On);
    }

    // 保存记录… writes the monitor's text as UTF-8; a cancelled dialog writes nothing.
    void saveMonitor() {
        openWindow("/nonexistent", {}, false);
        w->ShowMonitor("发送: \r\n01 03 00 00 00 01 84 0A");
        QTemporaryDir dir;
        answerFile = dir.filePath("monitor.txt");
        actionsOf(w->BuildMonitorMenu().get()).value("保存记录…")->trigger();
        QCOMPARE(fileText(answerFile).toUtf8(), w->MonitorText().toUtf8());
        answerFile.clear();
        actionsOf(w->BuildMonitorMenu().get()).value("保存记录…")->trigger();
        QVERIFY(messages.isEmpty());
    }

    // 显示时间戳: the header lines only get the time of day, read from the injected clock; the
    // choice is stored.
    void timestamps() {
        QVERIFY(onSim({"--steady"}));
        actionsOf(w->BuildMonitorMenu().get()).value("显示时间戳")->trigger();
        QVERIFY(w->MonitorTimestamps());
        QCOMPARE(Stored().value("Config/MonitorTimestamps").toString(), QString("1"));
        w->CommDiagnostics().SetDayClock({now, 12 * 3600 * 1000});
        const std::uint32_t sentAt = now;
        click("Command8");
        const std::uint32_t answeredAt = now; // the first poll of the receive takes the answer
        QVERIFY(receive());
        const QString took = QTime(12, 0).addMSecs(int(answeredAt - sentAt)).toString("hh:mm:ss.zzz");
        const QStringList lines = w->MonitorText().split("\r\n");
        QCOMPARE(lines.mid(lines.size() - 5),
                 (QStringList{"12:00:00.000 发送: ", "01 03 00 00 00 01 84 0A", took + " 接收: ", lines[lines.size() - 2], ""}));
        QVERIFY(frmMain().MonitorTimestamps()); // stored

        actionsOf(w->BuildMonitorMenu().get()).value("显示时间戳")->trigger();
        QVERIFY(!w->MonitorTimestamps());
        click("Command8");
        QVERIFY(receive());
        QVERIFY(QRegularExpression("\r\n发送: \r\n[^\r\n]*\r\n接收: \r\n[^\r\n]*\r\n$").match(w->MonitorText()).hasMatch());
    }

    // 持续记录到文件… appends every line from then on, what leaves the box too, until it is
    // switched off; the file chosen is remembered.
    void logFile() {
        Stored().setValue("Config/MonitorLines", 1000);
        openWindow("/nonexistent", {}, false);
        QTemporaryDir dir;
        answerFile = dir.filePath("run.log");
        actionsOf(w->BuildMonitorMenu().get()).value("持续记录到文件…")->trigger();
        QVERIFY(w->MonitorLogging());
        QVERIFY(actionsOf(w->BuildMonitorMenu().get()).value("持续记录到文件…")->isChecked());
        QString expected;
        for (int i = 0; i < 1500; ++i) {
            w->ShowMonitor(QString("行 %1").arg(i));
            expected += QString("行 %1\r\n").arg(i);
        }
        // The box keeps the stored number of lines; the file has them all.
        QVERIFY(w->MonitorText().startsWith("…已移出 502 行…\r\n行 500\r\n"));
        QCOMPARE(fileText(answerFile), expected);
        actionsOf(w->BuildMonitorMenu().get()).value("持续记录到文件…")->trigger();
        QVERIFY(!w->MonitorLogging());
        w->ShowMonitor("after");
        QCOMPARE(fileText(answerFile), expected);
        QCOMPARE(Stored().value("Config/MonitorLogFile").toString(), answerFile);

        // A file that cannot be written is said in a box, and nothing is logged.
        answerFile = dir.filePath("no/such/folder/run.log");
        actionsOf(w->BuildMonitorMenu().get()).value("持续记录到文件…")->trigger();
        QVERIFY(!w->MonitorLogging());
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].text.startsWith("无法写入记录文件!"));
    }
};

QTEST_MAIN(TestCommDiagnostics)
#include "test_comm_diagnostics.moc"
