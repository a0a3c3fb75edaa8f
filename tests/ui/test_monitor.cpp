// The monitor box keeps exactly the text "text + line + CR LF" would build and follows the newest line.
#include "monitor.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

using tvk58::Monitor;

class TestMonitor : public QObject {
    Q_OBJECT
private slots:
    void textIsWhatAppendingWithCrLfBuilds() {
        QPlainTextEdit view;
        Monitor m(&view);
        m.SetText("start\r\n");
        QString expected = "start\r\n";
        const QStringList texts{"发送: \r\n00 03 00 00 00 01 85 DB", "接收: \r\n00 03 02 00 EB 44 0B", "", " "};
        for (const QString& t : texts) {
            m.Append(t);
            expected += t + "\r\n";
        }
        QCOMPARE(m.Text(), expected);
        m.SetText(" "); // what "CLR" leaves
        QCOMPARE(m.Text(), QString(" "));
        m.Append("x");
        QCOMPARE(m.Text(), QString(" x\r\n"));
    }

    void viewFollowsTheNewestLine() {
        QPlainTextEdit view;
        view.resize(670, 107);
        view.show();
        Monitor m(&view);
        for (int i = 0; i < 200; ++i) {
            m.Append(QString::number(i));
        }
        QCoreApplication::processEvents();
        QScrollBar* bar = view.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(!view.document()->isUndoRedoEnabled());
    }
};

QTEST_MAIN(TestMonitor)
#include "test_monitor.moc"
