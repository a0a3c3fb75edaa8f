// The reasons a production row gives: every word docs/cli.md lists for the log's reason-code
// column is a reason the tool makes, so that the manual cannot promise a word no row carries.
#include "reasons.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <iterator>

using namespace tvk58::cli;

class TestReasons : public QObject {
    Q_OBJECT

private slots:
    void everyListedWordIsAReason() {
        QFile manual(TVK58_CLI_MANUAL);
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(manual.readAll());
        // The list runs from the column's paragraph to its "...", after which come the messages'
        // codes of modules that get no row.
        const qsizetype from = text.indexOf("`reason-code` is the failure's word");
        QVERIFY(from >= 0);
        const qsizetype to = text.indexOf("...", from);
        QVERIFY(to > from);
        QStringList words;
        static const QRegularExpression kWord("`([a-z-]+)`");
        for (const auto& m : kWord.globalMatch(text.mid(from, to - from))) {
            words << m.captured(1);
        }
        words.removeFirst(); // the column's own name
        QVERIFY(words.size() >= 2);
        for (const QString& word : words) {
            const bool made = std::any_of(std::begin(kReasons), std::end(kReasons),
                                          [&](const Reason* r) { return r->Code() == word; });
            QVERIFY2(made, qPrintable("no reason " + word));
        }
    }
};

QTEST_GUILESS_MAIN(TestReasons)
#include "test_reasons.moc"
