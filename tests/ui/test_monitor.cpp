// The monitor box keeps exactly the text "text + line + CR LF" would build and follows the newest
// line; beyond its limit it keeps the newest lines under one that says how many left, and its log
// file gets every line.
#include "monitor.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using tvk58::Monitor;

namespace {

// What a monitor of maxLines shows after the whole text: the newest lines, under the note.
QString newest(const QString& whole, int maxLines) {
    QStringList lines = whole.split("\r\n");
    const bool broken = whole.endsWith("\r\n");
    if (broken) {
        lines.removeLast();
    }
    const qsizetype gone = lines.size() - maxLines;
    if (gone <= 0) {
        return whole;
    }
    return QString("…已移出 %1 行…\r\n").arg(gone) + lines.mid(gone).join("\r\n") + (broken ? "\r\n" : "");
}

} // namespace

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

    // Appends of one to three lines, a start text with and without its last break, limits from
    // one line up: the box always holds what the whole text's newest lines are.
    void keepsTheNewestLines_data() {
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("start");
        QTest::newRow("one line") << 1 << "start\r\n";
        QTest::newRow("a few") << 5 << "a\r\nb\r\n";
        QTest::newRow("more than a block") << 37 << "start\r\n";
        QTest::newRow("after CLR") << 50 << " ";
    }
    void keepsTheNewestLines() {
        QFETCH(int, maxLines);
        QFETCH(QString, start);
        QPlainTextEdit view;
        Monitor m(&view, maxLines);
        m.SetText(start);
        QString whole = start;
        QRandomGenerator random(7);
        for (int i = 0; i < 400; ++i) {
            QStringList lines;
            for (int n = random.bounded(1, 4); n > 0; --n) {
                lines << QString("%1.%2").arg(i).arg(n);
            }
            m.Append(lines.join("\r\n"));
            whole += lines.join("\r\n") + "\r\n";
            QCOMPARE(m.Text(), newest(whole, maxLines));
        }
        QVERIFY(m.RemovedLines() > 0);
        // A new text starts again: no note until lines leave again.
        m.SetText("x\r\n");
        QCOMPARE(m.Text(), QString("x\r\n"));
        QCOMPARE(m.RemovedLines(), std::uint64_t(0));
    }

    // A lower limit takes effect at once.
    void limitLowered() {
        QPlainTextEdit view;
        Monitor m(&view);
        m.SetText("");
        for (int i = 0; i < 10; ++i) {
            m.Append(QString::number(i));
        }
        m.SetMaxLines(3);
        QCOMPARE(m.Text(), QString("…已移出 7 行…\r\n7\r\n8\r\n9\r\n"));
    }

    // The log gets every line appended while it runs, whatever has left the box, and nothing of
    // what was there before; a write that fails stops it and says why once.
    void logGetsEveryLine() {
        QTemporaryDir dir;
        const QString path = dir.filePath("monitor.log");
        QPlainTextEdit view;
        Monitor m(&view, 3);
        m.SetText("before\r\n");
        QVERIFY(m.StartLog(path));
        QString expected;
        for (int i = 0; i < 10; ++i) {
            m.Append(QString("发送: \r\n%1").arg(i));
            expected += QString("发送: \r\n%1\r\n").arg(i);
        }
        m.StopLog();
        m.Append("after");
        QFile log(path);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()), expected);
        QVERIFY(m.TakeLogError().isEmpty());

        // A device that is always full; Qt warns that appending to it cannot seek to its end.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("seek"));
        QVERIFY(m.StartLog("/dev/full"));
        m.Append("lost");
        QVERIFY(!m.Logging());
        QVERIFY(!m.TakeLogError().isEmpty());
        QVERIFY(m.TakeLogError().isEmpty());
        QVERIFY(!m.StartLog(dir.filePath("no/such/folder/x.log")));
        QVERIFY(!m.TakeLogError().isEmpty());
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
