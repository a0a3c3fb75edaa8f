// The splash driven tick by tick: hand-over, close, clicks, re-activation and the link.
#include "frm_splash.h"
#include "message_box.h"
#include "mod_open_file.h"
#include "module1.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace tvk58;

namespace {

// What one run of the program leaves for a test to inspect. Both windows are held by QPointer,
// which turns null when the widget is destroyed, so !s->splash proves a deletion and not just a
// hidden window. made counts calls of the main window factory.
struct Started {
    QPointer<frmSplash> splash;
    QPointer<QWidget> main;
    int made = 0;
};

// Starts the program as Main does; the main window is a plain widget the test can see.
Started* start() {
    auto* s = new Started;
    // The factory keeps the raw pointer s, so the record must outlive any tick that can still
    // reach the hand-over.
    Main([s] {
        ++s->made;
        auto* w = new QWidget;
        w->setObjectName("frmMain");
        s->main = w;
        return w;
    });
    // The splash is picked out of the application's top-level windows. If no visible one is found,
    // the pointer stays null.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<frmSplash*>(w); splash && splash->isVisible()) {
            s->splash = splash;
        }
    }
    return s;
}

// Activates the splash; its real timer then runs but its ticks are the test's to give.
void activate(frmSplash* splash) {
    splash->Form_Activate();
    // Blocking the signals keeps timeouts from reaching the splash while isActive() still reports
    // true, so a test can count ticks exactly and still check whether the timer was started or
    // stopped.
    splash->Timer1()->blockSignals(true);
}

void ticks(frmSplash* splash, int n) {
    for (int i = 0; i < n && splash; ++i) {
        splash->Timer1_Timer();
    }
}

// Delivers pending deleteLater() calls at once. Without an event loop running they would stay
// queued, and the QPointer checks would still see the old widget.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Runs the event loop until the program asks to end; false when it does not within a while.
bool programEnds() {
    // The guard keeps a program that never quits from hanging the test: after 3000 ms it leaves
    // the loop with code 1, whereas a normal quit returns 0.
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(3000);
    const int rc = QApplication::exec();
    return rc == 0 && !timedOut;
}

QColor linkColour(frmSplash* splash) {
    return splash->findChild<QLabel*>("labURL")->palette().color(QPalette::WindowText);
}

} // namespace

class TestSplash : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after each test function, failed ones included, so no window or changed
    // quit setting reaches the next test.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            w->close();
            w->deleteLater();
        }
        flushDeletes();
        QApplication::setQuitOnLastWindowClosed(true);
    }

    void loadSetsProductLineAndWindowShape() {
        std::unique_ptr<Started> s(start());
        QVERIFY(s->splash);
        QCOMPARE(s->splash->findChild<QLabel*>("Label1")->text(),
                 QString("TVK58 温度变送模块调试软件 Morvane V1.0"));
        QCOMPARE(s->splash->findChild<QGroupBox*>("Frame1")->title(), QString("版权信息"));
        QCOMPARE(s->splash->findChild<QLabel*>("labURL")->text(), QString("www.morvane.example"));
        QVERIFY(s->splash->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(SplashActive);
        // A second splash with an empty factory, never shown, so that nothing but the explicit
        // call below can activate it.
        frmSplash unshown({});
        QVERIFY(!unshown.Timer1()->isActive()); // off until the first activation
        unshown.Form_Activate();
        QVERIFY(unshown.Timer1()->isActive());
    }

    void handsOverAtFifteenAndClosesAtTwenty() {
        std::unique_ptr<Started> s(start());
        activate(s->splash);
        QVERIFY(s->splash->Timer1()->isActive());
        QCOMPARE(s->splash->Timer1()->interval(), 100);
        // Ticks add up across calls: 14 make no main window, the 15th makes it, 19 leave the
        // splash open and the 20th closes it. At 100 ms each that is 1.5 s and 2 s.
        ticks(s->splash, 14);
        QCOMPARE(s->made, 0);
        ticks(s->splash, 1);
        QCOMPARE(s->made, 1);
        QVERIFY(!SplashActive);
        QVERIFY(s->main && s->main->isVisible());
        // The splash outlives the hand-over, and its timer must keep running to reach the closing
        // tick.
        QVERIFY(s->splash->isVisible() && s->splash->Timer1()->isActive());
        ticks(s->splash, 4);
        QVERIFY(s->splash->isVisible());
        ticks(s->splash, 1);
        flushDeletes();
        QVERIFY(!s->splash);
        QVERIFY(s->main && s->main->isVisible());
        QCOMPARE(s->made, 1);
    }

    void clickBeforeHandOverEndsTheProgram() {
        std::unique_ptr<Started> s(start());
        activate(s->splash);
        ticks(s->splash, 10);
        // The click is queued to run inside the loop that programEnds() starts, because a request
        // to quit has no effect before exec() is running.
        QTimer::singleShot(0, s->splash, [&] {
            // A real click on the picture, away from the bottom frame.
            QTest::mouseClick(s->splash, Qt::LeftButton, {}, QPoint(400, 300));
        });
        QVERIFY(programEnds());
        flushDeletes();
        QVERIFY(!s->splash);
        QCOMPARE(s->made, 0);
    }

    void clickAfterHandOverLeavesTheMainWindow() {
        std::unique_ptr<Started> s(start());
        activate(s->splash);
        // Seventeen lies between hand-over and closing, so the click closes a splash whose main
        // window already exists.
        ticks(s->splash, 17);
        QTest::mouseClick(s->splash, Qt::LeftButton, {}, QPoint(400, 300));
        flushDeletes();
        QVERIFY(!s->splash);
        QVERIFY(s->main && s->main->isVisible());
    }

    void reactivationAfterHandOverStopsTheTimer() {
        std::unique_ptr<Started> s(start());
        activate(s->splash);
        ticks(s->splash, 15);
        // Activated again after the hand-over, the splash stops its timer instead of starting it.
        // It then stays open until it is clicked, and that click makes no second main window.
        s->splash->Form_Activate();
        QVERIFY(!s->splash->Timer1()->isActive());
        QVERIFY(s->splash->isVisible());
        s->splash->Form_Click();
        flushDeletes();
        QVERIFY(!s->splash);
        QCOMPARE(s->made, 1);
    }

    void clicksOnTheFrameAndItsLabelDoNothing() {
        std::unique_ptr<Started> s(start());
        activate(s->splash);
        auto* frame = s->splash->findChild<QGroupBox*>("Frame1");
        auto* label = s->splash->findChild<QLabel*>("Label1");
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() - 20, frame->height() - 10));
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
        flushDeletes();
        QVERIFY(s->splash && s->splash->isVisible());
        QVERIFY(s->splash->Timer1()->isActive());
    }

    void linkLightsUpOnlyThroughItsTwoHandlers() {
        std::unique_ptr<Started> s(start());
        auto* frame = s->splash->findChild<QGroupBox*>("Frame1");
        auto* label = s->splash->findChild<QLabel*>("Label1");
        auto* link = s->splash->findChild<QLabel*>("labURL");
        QCOMPARE(linkColour(s->splash), QColor(0, 0, 0));
        QTest::mouseMove(link, QPoint(3, 3));
        QCOMPARE(linkColour(s->splash), QColor(0, 0, 255));
        QTest::mouseMove(label, QPoint(3, 3)); // onto Label1: stays blue
        QCOMPARE(linkColour(s->splash), QColor(0, 0, 255));
        QTest::mouseMove(s->splash, QPoint(400, 300)); // onto the picture: stays blue
        QCOMPARE(linkColour(s->splash), QColor(0, 0, 255));
        // Only the frame around the link turns it black again.
        QTest::mouseMove(frame, QPoint(frame->width() - 20, frame->height() - 10));
        QCOMPARE(linkColour(s->splash), QColor(0, 0, 0));

        QStringList opened;
        QList<MessageRecord> told;
        SetMessageHook([&](const MessageRecord& m) { told << m; });
        SetShellHook([&](const QString& url) {
            opened << url;
            return true;
        });
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(opened, QStringList{"http://www.morvane.example"});
        QVERIFY(told.isEmpty());
        QVERIFY(s->splash && s->splash->isVisible()); // the link does not close the splash

        // A desktop that cannot open the address: the user is told, in a box like the window's.
        SetShellHook([&](const QString& url) {
            opened << url;
            return false;
        });
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
        // Both hooks refer to local lists, and a failing check returns from the test at once, so
        // they are removed before the results are compared.
        SetShellHook(nullptr);
        SetMessageHook(nullptr);
        // The list still holds the address from the first click, hence two entries but a single
        // message.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].text, QString("无法打开网址!\r\nwww.morvane.example"));
        QCOMPARE(told[0].icon, QMessageBox::Warning);
        QCOMPARE(told[0].title, ApplicationTitle());
        QVERIFY(s->splash && s->splash->isVisible());
    }

    void shellTargets_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("url");
        QTest::newRow("bare address") << "www.morvane.example" << "http://www.morvane.example";
        QTest::newRow("with scheme") << "https://example.org/x" << "https://example.org/x";
        QTest::newRow("file") << "/tmp/a b.txt" << "file:///tmp/a b.txt";
    }
    void shellTargets() {
        QFETCH(QString, file);
        QFETCH(QString, url);
        QCOMPARE(ShellTarget(file, QString()), url);
    }
};

// Creates the QApplication that the widgets need before any test runs.
QTEST_MAIN(TestSplash)
#include "test_splash.moc"
