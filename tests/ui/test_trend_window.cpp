// The trend window against the simulated module: F6 and the monitor's menu open it, its polls go
// through the main window's request path (the monitor shows each "发送: "), a slow line never
// piles them up, 暂停 stops them, the samples make the statistics and the 稳定 mark, and the
// picture and the CSV log are written. Time moves only by the injected clock and timers fired
// by hand.
#include "file_dialog.h"
#include "frm_main.h"
#include "frm_trend.h"
#include "message_box.h"
#include "qt_serial_layer.h"
#include "sim_pace.h"
#include "window_controls.h"
#include "window_fixture.h"
#include "window_poll.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tvk58;
using namespace tvk58::test;

namespace {

constexpr int kPort = 1;
// Station 1's reads of the temperature, the module temperature and the resistance.
const QStringList kPollFrames = {"01 03 00 00 00 01 84 0A", "01 03 00 05 00 01 94 0B",
                                 "01 03 00 50 00 01 84 1B"};

} // namespace

class TestTrendWindow : public QObject, WindowFixture {
    Q_OBJECT

  public:
    TestTrendWindow() : WindowFixture(100000) {}

  private:
    std::unique_ptr<LineSim> sim;

    // The main window on a steady simulated module at 31.7 °C, COM1 open at 9600, station 1.
    bool onSim() {
        sim = std::make_unique<LineSim>();
        if (!sim->start({"--steady", "--temperature", "31.7"})) {
            return false;
        }
        openWindow(sim->path());
        return w->oComm().PortOpen();
    }
    // The trend window opened with F6, its own timer stopped so that the test polls by hand.
    frmTrend* openTrend() {
        w->show();
        if (!QTest::qWaitForWindowActive(w.get())) {
            return nullptr;
        }
        QTest::keyClick(w.get(), Qt::Key_F6);
        frmTrend* t = w->TrendWindow();
        if (t) {
            t->PollTimer()->stop();
        }
        return t;
    }
    // Answers until nothing waits: each one complete on the line, then shown at Timer1's tick,
    // which sends the next.
    bool answerAll() {
        while (w->QueuedRequests() > 0 || w->Exchange().Waiting()) {
            if (!PollUntilComplete(w->oComm(), *layer, kPort, now) ||
                !QMetaObject::invokeMethod(w->Timer1(), "timeout")) {
                return false;
            }
        }
        return true;
    }
    QStringList sent() const {
        QStringList frames;
        const QStringList lines = w->MonitorText().split("\r\n");
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] == "发送: ") {
                frames << lines[i + 1];
            }
        }
        return frames;
    }
    QString shown(frmTrend* t, const char* name) const {
        return t->findChild<QLabel*>(name)->text();
    }
    void click(QWidget* parent, const char* button) {
        QTest::mouseClick(parent->findChild<QPushButton*>(button), Qt::LeftButton);
    }

  private slots:
    void initTestCase() { HookWindow(); }
    void cleanup() {
        closeWindow();
        sim.reset();
        ClearHooked();
    }

    // F6 opens the window, a window of its own that polls at the stored interval; the monitor's
    // menu has the entry with its key and shows the same window.
    void opensByKeyAndMenu() {
        Stored().setValue("Config/TrendInterval", "2500");
        QVERIFY(onSim());
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY(!w->TrendWindow());
        QTest::keyClick(w.get(), Qt::Key_F6);
        frmTrend* t = w->TrendWindow();
        QVERIFY(t);
        QVERIFY(t->isVisible() && t->isWindow() && !t->isModal());
        QCOMPARE(t->windowTitle(), QString("实时曲线"));
        QVERIFY(t->PollTimer()->isActive());
        QCOMPARE(t->PollTimer()->interval(), 2500);
        QCOMPARE(t->PollTimer()->timerType(), Qt::PreciseTimer); // no 5 % slack on the interval
        for (const char* button : {"cmdPause", "cmdClear", "cmdSavePicture", "cmdCsv"}) {
            QVERIFY2(t->findChild<QPushButton*>(button), button);
        }
        t->close();
        QVERIFY(!t->PollTimer()->isActive()); // a closed window asks nothing of the line

        std::unique_ptr<QMenu> menu = w->BuildMonitorMenu();
        QAction* entry = nullptr;
        for (QAction* a : menu->actions()) {
            entry = a->text() == "实时曲线…" ? a : entry;
        }
        QVERIFY(entry);
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::Key_F6));
        entry->trigger();
        QCOMPARE(w->TrendWindow(), t);
        QVERIFY(t->isVisible());
    }

    // Each poll reads the three measurements through the window's request path, as the rows'
    // read buttons do; a poll while reads still wait asks when they are done; the answers make one
    // sample a round, the statistics and, once steady for the stored span, the 稳定 mark. 暂停
    // stops the polls.
    void pollsThroughTheWindow() {
        Stored().setValue("Config/StableSeconds", "3");
        QVERIFY(onSim());
        frmTrend* t = openTrend();
        QVERIFY(t);
        const qsizetype before = sent().size();

        t->Poll();
        QCOMPARE(w->QueuedRequests(), std::size_t(2)); // the first is on the line
        t->Poll();
        QCOMPARE(w->QueuedRequests(), std::size_t(2)); // no pile-up
        QVERIFY(answerAll());
        QCOMPARE(sent().mid(before), kPollFrames);
        QCOMPARE(w->findChild<QLineEdit*>("TC")->text(), QString("31.7"));
        QCOMPARE(t->Model().Samples().size(), std::size_t(1));
        // The round asked for meanwhile goes out once the line is free, and only once.
        QCoreApplication::sendPostedEvents(t, QEvent::MetaCall);
        QCOMPARE(w->QueuedRequests(), std::size_t(2));
        QVERIFY(answerAll());
        QCoreApplication::sendPostedEvents(t, QEvent::MetaCall);
        QCOMPARE(w->QueuedRequests(), std::size_t(0));
        QCOMPARE(sent().mid(before).size(), 6);

        // Steady readings: not yet 稳定 until they reach back over the stored 3 s.
        const trend::TrendModel& model = t->Model();
        while (model.LastMs() - model.FirstMs() < 3000) {
            QVERIFY(!t->Stable());
            now += 1000;
            t->Poll();
            QVERIFY(answerAll());
        }
        const std::size_t samples = model.Samples().size();
        QCOMPARE(sent().mid(before).size(), qsizetype(3 * samples));
        t->Redraw();
        QVERIFY(t->Stable());
        QCOMPARE(shown(t, "lblStable"), QString("稳定"));
        const QString count = QString::number(samples);
        QCOMPARE(shown(t, "statTemperatureNow"), QString("31.7"));
        QCOMPARE(shown(t, "statTemperatureMean"), QString("31.70"));
        QCOMPARE(shown(t, "statTemperatureDeviation"), QString("0.000"));
        QCOMPARE(shown(t, "statTemperatureCount"), count);
        QCOMPARE(shown(t, "statResistanceNow"), w->findChild<QLineEdit*>("RESDATA")->text());
        QCOMPARE(shown(t, "statModuleTemperatureCount"), count);

        click(t, "cmdPause");
        QVERIFY(t->Paused());
        const qsizetype whilePaused = sent().size();
        now += 1000;
        t->Poll();
        QCOMPARE(w->QueuedRequests(), std::size_t(0));
        QCOMPARE(sent().size(), whilePaused);
        // A value the window shows while paused is not taken either.
        click(w.get(), "Command8");
        QVERIFY(answerAll());
        QCOMPARE(model.Samples().size(), samples);
        QCOMPARE(sent().size(), whilePaused + 1);
        click(t, "cmdPause");
        t->Poll();
        QCOMPARE(sent().size(),
                 whilePaused + 2); // the round's first read; the others wait their turn
        QCOMPARE(w->QueuedRequests(), std::size_t(2));
        QVERIFY(messages.isEmpty());
    }

    // Each round asks its three reads at its start, and its values make one row however long
    // its reads take: here its answers come 600 ms apart, longer together than the 1 s interval.
    void aRoundMakesOneRow() {
        QVERIFY(onSim());
        frmTrend* t = openTrend();
        QVERIFY(t);
        QCOMPARE(t->PollTimer()->interval(), 1000);
        for (int round = 0; round < 3; ++round) {
            t->Poll();
            QCOMPARE(w->QueuedRequests(), std::size_t(2)); // the first is on the line
            while (w->QueuedRequests() > 0 || w->Exchange().Waiting()) {
                now += 600; // within the reply window
                QVERIFY(PollUntilComplete(w->oComm(), *layer, kPort, now));
                QVERIFY(QMetaObject::invokeMethod(w->Timer1(), "timeout"));
            }
        }
        const std::vector<trend::Sample>& samples = t->Model().Samples();
        QCOMPARE(samples.size(), std::size_t(3));
        for (const trend::Sample& sample : samples) {
            for (const std::optional<double>& value : sample.values) {
                QVERIFY(value);
            }
        }
        QVERIFY(!w->MonitorText().contains("应答超时"));
        QVERIFY(messages.isEmpty());
    }

    // With 跟随自动发送 the window asks nothing and takes the module's automatic frames: with
    // 协议2 each frame brings the three measurements, one sample.
    void followsAutomaticFrames() {
        QVERIFY(onSim());
        // A read first: the line is known to carry no echo, so a write's answer, the same bytes as
        // the request, counts as the answer.
        click(w.get(), "Command8");
        QVERIFY(answerAll());
        auto* protocol = w->findChild<QComboBox*>("protocol");
        protocol->setCurrentIndex(protocol->findText("协议2"));
        click(w.get(), "Command3");
        QVERIFY(answerAll());
        w->findChild<QLineEdit*>("SNEDTIME")->setText("0.5");
        click(w.get(), "Command27");
        QVERIFY(answerAll());
        frmTrend* t = openTrend();
        QVERIFY(t);
        QTest::mouseClick(t->findChild<QCheckBox*>("FollowAutoSend"), Qt::LeftButton);
        click(w.get(), "Command19"); // 打开: automatic sending on
        QVERIFY(answerAll());
        const qsizetype before = sent().size();
        t->Poll();
        QCOMPARE(w->QueuedRequests(), std::size_t(0));

        // The module's next frame, complete on the line, shown at Timer1's tick.
        t->Model().Clear();
        QVERIFY(PollUntilComplete(w->oComm(), *layer, kPort, now));
        QVERIFY(QMetaObject::invokeMethod(w->Timer1(), "timeout"));
        QCOMPARE(sent().size(), before);
        QVERIFY(!t->Model().Empty());
        const trend::Sample& s = t->Model().Samples().front();
        QCOMPARE(s.Value(trend::Measure::Temperature).value_or(0), 31.7);
        QVERIFY(s.Value(trend::Measure::ModuleTemperature));
        QCOMPARE(s.Value(trend::Measure::Resistance).value_or(0),
                 w->findChild<QLineEdit*>("RESDATA")->text().toDouble());
        QVERIFY(messages.isEmpty());
    }

    // 保存图片 writes the window as a PNG; 记录到 CSV writes the history, then each sample as it
    // is complete, and the last when it stops; 清除 starts the chart again.
    void pictureAndLog() {
        QVERIFY(onSim());
        frmTrend* t = openTrend();
        QVERIFY(t);
        for (int round = 0; round < 2; ++round) {
            t->Poll();
            QVERIFY(answerAll());
            now += 1000;
        }
        QTemporaryDir dir;
        answerFile = dir.filePath("trend.png");
        click(t, "cmdSavePicture");
        QImage picture(answerFile);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), t->grab().size());

        answerFile = dir.filePath("trend.csv");
        click(t, "cmdCsv");
        const auto rows = [&] {
            QFile f(answerFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll().count("\r\n") - 1 : -1;
        };
        QCOMPARE(rows(), 1); // the first sample; the second may still gain values
        t->Poll();
        QVERIFY(answerAll());
        QCOMPARE(rows(), 2);
        click(t, "cmdCsv");
        QCOMPARE(rows(), 3);
        QVERIFY(!t->findChild<QPushButton*>("cmdCsv")->isChecked());

        click(t, "cmdClear");
        QVERIFY(t->Model().Empty());
        QCOMPARE(shown(t, "statTemperatureCount"), QString("0"));
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(TestTrendWindow)
#include "test_trend_window.moc"
