// tvk58-cli watch: the schedule of the samples on given end times, and the command end to end
// against the simulated module: its lines, JSON lines and CSV beside what read gives, a reply lost
// in the middle, a module that never answers, a sample that runs over, a device that goes away
// and comes back, and Ctrl+C.
#include "cli_run.h"
#include "sim_pace.h"
#include "watch.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using namespace tvk58;
using namespace tvk58::test;

namespace {

// The order matters: these names become the arguments of read, the columns of the CSV header and
// the positions in a text line, and they are what watch samples when no field is named.
const QStringList kMeasurements = {"temperature", "module-temperature", "resistance"};
// A sample's time: ISO 8601 with milliseconds and the offset of the zone the tests run in.
const QRegularExpression kTime(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\+08:00$)");

// Skipping empty parts drops the piece after the final newline, so the size of the result is the
// number of samples printed.
QStringList lines(const QString& text) {
    return text.split('\n', Qt::SkipEmptyParts);
}

// "time=… temperature=23.5 … status=ok" as names and values, in order.
QList<QPair<QString, QString>> pairsOf(const QString& line) {
    QList<QPair<QString, QString>> pairs;
    // The split is on single spaces, so a value holding a space would come out as an extra pair
    // and fail the tests that check the size or the positions.
    for (const QString& part : line.split(' ')) {
        // Section 1 onwards keeps everything after the first '=', even further '=' signs.
        // "temperature=" gives an empty value, which is how a sample without a reply looks in
        // text.
        pairs.append({part.section('=', 0, 0), part.section('=', 1)});
    }
    return pairs;
}

// The rows of a CSV whose fields are all quoted and hold no quote or comma, the BOM checked.
QList<QStringList> csvRows(const QString& path) {
    QFile file(path);
    // An unreadable file and one without the BOM both give no rows, so the caller's comparison of
    // rows or of their number fails.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        return {};
    }
    QList<QStringList> rows;
    // The three BOM bytes are cut off before decoding. Only CR LF ends a row here, so rows ended
    // by a bare LF would run together and no longer match.
    for (const QString& line : QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts)) {
        QStringList fields;
        for (const QString& quoted : line.split(',')) {
            // A field without quotes is marked instead of being accepted, so the comparison fails
            // and shows which one it was. With quotes, "23.5" is six characters long and the
            // middle four are kept.
            fields << (quoted.startsWith('"') && quoted.endsWith('"')
                           ? quoted.mid(1, quoted.size() - 2)
                           : "unquoted " + quoted);
        }
        rows << fields;
    }
    return rows;
}

// Gives -1 when the text has no request count. That cannot pass the sum in samplesAsReadGivesThem:
// with both counts missing it would compare -1 with -3 or -5.
int statsRequests(const QString& err) {
    const auto match = QRegularExpression("requests=(\\d+)").match(err);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. The tests start their own simulators and share only m_dir, where the CSV names differ
// between tests and rows, because watch appends to a file that already fits.
class TestWatch : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

  private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The sample times carry this offset, whatever the machine's zone.
        qputenv("TZ", "Asia/Shanghai");
    }

    // The three lists run in parallel: entry i of ends is passed in, and entry i of starts and of
    // overran is the expected answer. Starts and ends count from the same zero.
    void scheduleKeepsTheRhythm_data() {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QList<int>>("ends");   // when each sample ended
        QTest::addColumn<QList<int>>("starts"); // when the one after it starts
        QTest::addColumn<QList<bool>>("overran");
        // Starts stay on multiples of the interval: the sample ending at 299 is followed at 300,
        // not at 399, so the time an exchange takes never adds up.
        QTest::newRow("exchanges take time, no drift")
            << 100 << QList<int>{30, 160, 299} << QList<int>{100, 200, 300}
            << QList<bool>{false, false, false};
        // Ending exactly when the next is due is still in time: 100 gives a start at 100 and no
        // overrun.
        QTest::newRow("ends on the due moment")
            << 100 << QList<int>{100, 200} << QList<int>{100, 200} << QList<bool>{false, false};
        // The second sample was to be over by 200 but ends at 250, so the next starts at 250 and
        // the overrun is flagged. That one ends at 280 and the following start is 300, back on the
        // grid.
        QTest::newRow("one runs over: the next at once, then the rhythm")
            << 100 << QList<int>{30, 250, 280} << QList<int>{100, 250, 300}
            << QList<bool>{false, true, false};
        // The sample started at 100 ends at 420, past 200, 300 and 400. Only one start follows at
        // once, at 420; the missed moments are dropped and the grid resumes at 500.
        QTest::newRow("over by several intervals: no burst to catch up")
            << 100 << QList<int>{30, 420, 450, 530} << QList<int>{100, 420, 500, 600}
            << QList<bool>{false, true, false, false};
    }
    void scheduleKeepsTheRhythm() {
        QFETCH(int, interval);
        QFETCH(QList<int>, ends);
        QFETCH(QList<int>, starts);
        QFETCH(QList<bool>, overran);
        // One schedule serves the whole row, since an answer depends on the ends passed before it.
        // Overran is asked after Next and tells about that last call.
        cli::SampleSchedule schedule(interval);
        for (qsizetype i = 0; i < ends.size(); ++i) {
            QCOMPARE(schedule.Next(ends[i]), std::int64_t(starts[i]));
            QCOMPARE(schedule.Overran(), overran[i]);
        }
    }

    // An empty list leaves the choice of fields to watch, which must then give kMeasurements. The
    // named fields are deliberately not in alphabetical order, so a text line that sorted them
    // would fail.
    void samplesAsReadGivesThem_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("json");
        QTest::newRow("the measurements, text") << QStringList{} << false;
        QTest::newRow("the measurements, json") << QStringList{} << true;
        QTest::newRow("named fields, text")
            << QStringList{"sensor", "id", "auto-send", "baud"} << false;
        QTest::newRow("named fields, json")
            << QStringList{"sensor", "id", "auto-send", "baud"} << true;
    }
    void samplesAsReadGivesThem() {
        QFETCH(QStringList, fields);
        QFETCH(bool, json);
        SimProcess sim;
        // The values are compared across separate runs of the command, so the module must not
        // change them in between.
        QVERIFY(sim.start({"--steady"}));
        const QStringList names = fields.isEmpty() ? kMeasurements : fields;
        // QJsonObject::keys() returns the names sorted, whatever order they were asked in.
        QStringList sortedNames = names;
        sortedNames.sort();
        const QStringList mode = json ? QStringList{"--json"} : QStringList{};
        const CliRun run = runOn(
            sim.path(), QStringList{"watch"} + fields +
                            QStringList{"--interval", "0.05", "--count", "3", "--stats"} + mode);
        QCOMPARE(run.exit, 0);
        // One sample costs what one read of the same fields costs; a read of automatic sending
        // that only shortens the others' reads is made once, in the first sample.
        const CliRun once = runOn(sim.path(), QStringList{"read"} + names + QStringList{"--stats", "--trace"});
        // True when the read made a request for automatic sending that nobody asked for by name.
        // Watch makes that request in its first sample only, so two of the three are saved: if a
        // read takes 3 requests, watch takes 3 + 2 + 2 = 7, which is 3 * 3 - 2.
        const bool learns = !names.contains("auto-send") && 
                            QRegularExpression("\\] tx .. 03 00 0E 00 02 ").match(once.err).hasMatch();
        QCOMPARE(statsRequests(run.err), 3 * statsRequests(once.err) - (learns ? 2 : 0));
        // A second read in the same output mode as watch supplies the values to compare; the one
        // before it serves only for its counts and trace.
        const CliRun read = runOn(sim.path(), QStringList{"read"} + names + mode);
        QCOMPARE(read.exit, 0);

        const QStringList got = lines(run.out);
        QCOMPARE(got.size(), 3);
        for (const QString& line : got) {
            if (json) {
                QJsonParseError error;
                const QJsonObject sample = QJsonDocument::fromJson(line.toUtf8(), &error).object();
                QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
                QVERIFY2(kTime.match(sample["time"].toString()).hasMatch(), qPrintable(line));
                QCOMPARE(sample["status"].toString(), QString("ok"));
                QCOMPARE(sample["fields"].toObject().keys(), sortedNames);
                for (const QString& name : names) {
                    // The whole object of a field is compared, not just its value, so whatever
                    // else read says about the field must be the same in a sample.
                    QCOMPARE(sample["fields"][name].toObject(),
                             read.json()["fields"][name].toObject());
                }
            } else {
                const auto pairs = pairsOf(line);
                // The time and the status frame the fields: three measurements make five pairs.
                QCOMPARE(pairs.size(), names.size() + 2);
                QCOMPARE(pairs.first().first, QString("time"));
                QVERIFY2(kTime.match(pairs.first().second).hasMatch(), qPrintable(line));
                for (qsizetype i = 0; i < names.size(); ++i) {
                    // Read prints one name=value a line, so its line i is the pair at i + 1, after
                    // the time. value(i) gives an empty string when read printed too few lines,
                    // which fails the comparison instead of going out of range.
                    QCOMPARE(pairs[i + 1].first + "=" + pairs[i + 1].second,
                             lines(read.out).value(i));
                }
                QCOMPARE(pairs.last(), (QPair<QString, QString>{"status", "ok"}));
            }
        }
    }

    void csvHoldsEverySample() {
        SimProcess sim;
        // The values may move here, because the file is checked against what the same runs
        // printed, not against a later read.
        QVERIFY(sim.start({}));
        const QString path = m_dir.filePath("samples.csv");
        const QStringList header = QStringList{"time"} + kMeasurements + QStringList{"status"};
        QList<QStringList> printed;
        for (const int count : {3, 2}) {
            const CliRun run = runOn(sim.path(), {"watch", "--interval", "0.05", "--count",
                                                  QString::number(count), "--csv", path});
            QCOMPARE(run.exit, 0);
            for (const QString& line : lines(run.out)) {
                QStringList values;
                // The names are dropped and the order kept, which gives the time, the fields and
                // the status as a CSV row has them.
                for (const auto& [name, value] : pairsOf(line)) {
                    values << value;
                }
                printed << values;
            }
        }
        // A second run appends under the same header.
        const QList<QStringList> rows = csvRows(path);
        QCOMPARE(rows.value(0), header);
        // Only the first row is left out, so a header written again by the second run would show
        // up among the samples and fail here.
        QCOMPARE(rows.mid(1), printed);
        QCOMPARE(printed.size(), 5);
    }

    void csvRefusesWhatIsNoSuchFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a symbolic link to one") << "link";
        QTest::newRow("a directory") << "directory";
        QTest::newRow("a pipe nobody writes to") << "fifo";
        QTest::newRow("one of other fields") << "other fields";
    }
    void csvRefusesWhatIsNoSuchFile() {
        QFETCH(QString, kind);
        SimProcess sim;
        QVERIFY(sim.start({}));
        // A directory of its own for each row, so that the name "target" is still free.
        QTemporaryDir dir;
        const QString csv = dir.filePath("samples.csv");
        // This makes a valid file with the three measurements as columns. The link then points to
        // a file that would be accepted under its own name, so only its being a link can be the
        // reason for refusal.
        QCOMPARE(
            runOn(sim.path(), {"watch", "--interval", "0.05", "--count", "1", "--csv", csv}).exit,
            0);
        const QByteArray before = contents(csv);
        QString target = dir.filePath("target");
        QStringList fields;
        if (kind == "link") {
            QVERIFY(QFile::link(csv, target));
        } else if (kind == "directory") {
            QVERIFY(QDir(dir.path()).mkdir("target"));
        } else if (kind == "fifo") {
            // An ordinary open of a fifo can block until the other end is opened, so this row also
            // needs the command to return by itself.
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        } else {
            // The file is a good one, but its header has five columns, while a watch of the
            // temperature alone would write time, temperature and status.
            target = csv;
            fields = {"temperature"};
        }
        const CliRun run = runOn(
            sim.path(), QStringList{"watch"} + fields +
                            QStringList{"--interval", "0.05", "--count", "1", "--csv", target});
        QCOMPARE(run.exit, 1);
        QCOMPARE(run.out, QString());
        // Catches a write through the link as well as a row appended under a header that does not
        // fit.
        QCOMPARE(contents(csv), before);
    }

    void aSampleWithoutReplyIsARow_data() {
        QTest::addColumn<QStringList>("sim");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<int>("exit");
        const QStringList third = {"ok", "ok", "no-reply", "ok", "ok"};
        const QStringList temperature = {"temperature"};
        // One request a sample, so the third reply belongs to the third sample. The next one to be
        // dropped would be the sixth, which five samples do not reach.
        QTest::newRow("the third reply lost, text")
            << QStringList{"--drop-every", "3"} << temperature << false << third << 0;
        QTest::newRow("the third reply lost, json")
            << QStringList{"--drop-every", "3"} << temperature << true << third << 0;
        // Two requests a sample, the temperature's first: its loss leaves the resistance unasked.
        // The first sample reads automatic sending before them, which makes the resistance's a
        // one-register read.
        QTest::newRow("the third sample's first reply lost, fields out of register order")
            << QStringList{"--drop-every", "6"} << QStringList{"resistance", "temperature"} << false
            << third << 0;
        // With no sample answered the exit code is 2, whereas a single lost reply among answered
        // ones still ends with 0.
        QTest::newRow("a module that never answers")
            << QStringList{"--silent"} << temperature << false << QStringList(5, "no-reply") << 2;
    }
    void aSampleWithoutReplyIsARow() {
        QFETCH(QStringList, sim);
        QFETCH(QStringList, fields);
        QFETCH(bool, json);
        QFETCH(QStringList, statuses);
        QFETCH(int, exit);
        const QMap<QString, QString> steady = {{"temperature", "23.5"}, {"resistance", "1092"}};
        SimProcess module;
        QVERIFY(module.start(sim + QStringList{"--steady"}));
        // The row's name goes into the file name, so that one row does not append to the file of
        // another.
        const QString csv = m_dir.filePath(QString("lost-%1.csv").arg(QTest::currentDataTag()));
        // The time-out only gives up on a lost reply; the others come well inside it, also from a
        // module scheduled late on a loaded machine.
        const CliRun run =
            runOn(module.path(), QStringList{"watch"} + fields +
                                     QStringList{"--interval", "0.05", "--count", "5", "--timeout",
                                                 "500", "--csv", csv, "--lang", "en"} +
                                     (json ? QStringList{"--json"} : QStringList{}));
        QCOMPARE(run.exit, exit);
        const QStringList got = lines(run.out);
        QCOMPARE(got.size(), statuses.size());
        const QList<QStringList> rows = csvRows(csv).mid(1);
        QCOMPARE(rows.size(), statuses.size());
        for (qsizetype i = 0; i < statuses.size(); ++i) {
            const bool answered = statuses[i] == "ok";
            QStringList values; // as the CSV has them
            for (const QString& field : fields) {
                // In a sample with a lost reply the fields are all expected empty, also the
                // resistance that was never asked for.
                values << (answered ? steady[field] : QString());
            }
            QString time;
            if (json) {
                const QJsonObject sample = QJsonDocument::fromJson(got[i].toUtf8()).object();
                QCOMPARE(sample["status"].toString(), statuses[i]);
                for (const QString& field : fields) {
                    const QJsonObject value = sample["fields"][field].toObject();
                    // The default of -1 stands for "no number there", so for an unanswered sample
                    // this checks that no value was given.
                    QCOMPARE(value["value"].toDouble(-1),
                             answered ? steady[field].toDouble() : -1.0);
                    // An answered field may leave out its status, which then counts as ok. For an
                    // unanswered one the default is empty, so a missing status fails.
                    QCOMPARE(value["status"].toString(answered ? "ok" : ""), statuses[i]);
                }
                time = sample["time"].toString();
            } else {
                const auto pairs = pairsOf(got[i]);
                for (qsizetype f = 0; f < fields.size(); ++f) {
                    QCOMPARE(pairs.value(f + 1), (QPair<QString, QString>{fields[f], values[f]}));
                }
                QCOMPARE(pairs.last().second, statuses[i]);
                time = pairs.first().second;
            }
            // The time is taken from the printed line, so the row in the file must carry the very
            // same time stamp as the output.
            QCOMPARE(rows[i], QStringList{time} + values + QStringList{statuses[i]});
        }
        const int answeredCount = int(statuses.count("ok"));
        // The wording is matched literally, which is why the run sets the language. With one reply
        // lost it reads "5 samples: 4 answered, 1 not".
        QVERIFY2(run.err.contains(QString("5 samples: %1 answered, %2 not")
                                      .arg(answeredCount)
                                      .arg(5 - answeredCount)),
                 qPrintable(run.err));
        // The failure is said when it happens, not once for each silent sample.
        QCOMPARE(run.err.count("temperature: no reply from the module"), 1);
    }

    void aSampleRunningOverIsSaidOnce() {
        SimProcess sim;
        QVERIFY(sim.start({"--latency", "20"})); // every exchange takes longer than the interval
        const CliRun run = runOn(sim.path(), {"watch", "temperature", "--interval", "0.01",
                                              "--count", "4", "--lang", "en"});
        QCOMPARE(run.exit, 0);
        QCOMPARE(lines(run.out).size(), 4);
        QCOMPARE(run.err.count("a sample ran past the start of the next"), 1);
        // Three and not four: the last sample has no next one whose start it could run past. The
        // warning above is still given only once for the three.
        QVERIFY2(run.err.contains("4 samples: 4 answered, 0 not, 3 over the interval"),
                 qPrintable(run.err));
    }

    void ctrlCEndsAfterTheCurrentSample_data() {
        QTest::addColumn<int>("signalCount");
        QTest::addColumn<int>("exit");
        QTest::addColumn<int>("samples"); // printed, of the three whose requests went out
        QTest::newRow("Ctrl+C: the sample in progress ends, and the watch") << 1 << 0 << 3;
        // 130 is the shell convention for a program ended by a signal: 128 plus 2, the number of
        // SIGINT. The third sample has been requested but must not be printed.
        QTest::newRow("twice: at once, the sample in progress cut") << 2 << 130 << 2;
    }
    void ctrlCEndsAfterTheCurrentSample() {
        QFETCH(int, signalCount);
        QFETCH(int, exit);
        QFETCH(int, samples);
        SimProcess sim;
        // The answer comes long after the request, so the signal comes while a sample is under way.
        QVERIFY(sim.start({"-v", "--latency", "300", "--steady"}));
        const QString csv = m_dir.filePath(QString("stopped-%1.csv").arg(signalCount));
        Running cli({"--device", sim.path(), "watch", "temperature", "--interval", "0.05", "--csv",
                     csv, "--lang", "en"});
        // The wait is for the third read to reach the module. The signal then falls within the 300
        // latency of its answer, with two samples complete.
        QVERIFY(waitForLine(sim.process(), QProcess::StandardError, "-- read", 30000, 3));
        cli.signal(SIGINT);
        if (signalCount == 2) {
            // One at a time: two signals sent together may arrive as one.
            QVERIFY(cli.waitForError("interrupt: ending after the current sample"));
            cli.signal(SIGINT);
        }
        const CliRun run = cli.finish();
        QCOMPARE(run.exit, exit);
        const QStringList got = lines(run.out);
        QCOMPARE(got.size(), samples);
        for (const QString& line : got) {
            // A sample cut short must leave no line at all, neither a partial one nor one with a
            // failure status.
            QVERIFY2(line.endsWith(" status=ok"), qPrintable(line));
        }
        // One more than the samples for the header. The file must agree with the output also when
        // the watch was ended at once.
        QCOMPARE(csvRows(csv).size(), 1 + samples);
        QVERIFY(run.err.contains("interrupt: ending after the current sample"));
        QVERIFY2(run.err.contains(signalCount == 1 ? "3 samples: 3 answered"
                                                   : "interrupted again: ended at once"),
                 qPrintable(run.err));
    }

    void goesOnWhenThePortComesBack() {
        QTemporaryDir dir;
        const QString link = dir.filePath("adapter");
        // Held by pointer so that it can be destroyed in the middle of the test, while the command
        // goes on running.
        auto first = std::make_unique<SimProcess>();
        QVERIFY(first->start({"--link", link}));
        Running cli(
            {"--device", link, "watch", "temperature", "--interval", "0.05", "--lang", "en"});
        QVERIFY(cli.waitForOutput("status=ok"));
        first.reset(); // the adapter pulled: its device and the link are gone
        // The second simulator starts only after a lost sample has been seen; a quicker
        // replacement might leave no failed sample to check.
        QVERIFY(cli.waitForOutput("status=port-lost"));
        SimProcess second; // plugged in again, under the same name
        QVERIFY(second.start({"--link", link}));
        QVERIFY(cli.waitForOutput("status=ok"));
        // No count was given, so the watch has to be ended from outside.
        cli.signal(SIGINT);
        const CliRun run = cli.finish();
        QCOMPARE(run.exit, 0);
        // Answered before and after, and the samples between said as such.
        const auto summary =
            QRegularExpression("(\\d+) samples: (\\d+) answered, (\\d+) not").match(run.err);
        QVERIFY2(summary.hasMatch(), qPrintable(run.err));
        QCOMPARE(summary.captured(1).toInt(), int(lines(run.out).size()));
        // Lower bounds only, because the number of samples that fall before, in and after the gap
        // depends on timing.
        QVERIFY(summary.captured(2).toInt() >= 2 && summary.captured(3).toInt() >= 1);
        // Equal counts mean that the loss of the port was the only reason for a sample to go
        // unanswered.
        QCOMPARE(int(run.out.count("status=port-lost")), summary.captured(3).toInt());
    }

    // Apart from the one thing it tests, a row is valid, so that the refusal can have no other
    // cause.
    void refusesABadCommandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no interval") << QStringList{"watch", "--count", "1"};
        QTest::newRow("interval 0") << QStringList{"watch", "--interval", "0"};
        QTest::newRow("interval not a number") << QStringList{"watch", "--interval", "1s"};
        QTest::newRow("count 0") << QStringList{"watch", "--interval", "1", "--count", "0"};
        QTest::newRow("unknown field") << QStringList{"watch", "warmth", "--interval", "1"};
    }
    void refusesABadCommandLine() {
        QFETCH(QStringList, args);
        SimProcess sim;
        QVERIFY(sim.start({"-v"}));
        const CliRun run = runOn(sim.path(), args);
        QCOMPARE(run.exit, 1);
        QCOMPARE(run.out, QString());
        // Refused before the port is opened: the module heard nothing.
        stopProcess(sim.process());
        // The simulator is stopped before its output is read, so that a request it had logged late
        // would not be missed.
        QVERIFY(!sim.process().readAllStandardError().contains("rx "));
    }

    // A sample with some values and a refused field is counted as partly answered, apart from the
    // whole ones and the unanswered ones.
    void theSummaryCountsPartialSamplesApart() {
        // One of the two fields is refused in both samples, so neither counts as answered or as
        // unanswered, and the exit code is still 0.
        LineSim sim;
        QVERIFY(sim.start({"--latency", "1", "--steady", "--refuse-read", "0x0050:1"}));
        const CliRun run = runOn(sim.path(), {"watch", "temperature", "resistance", "--count", "2", "--interval", "0.05",
                                              "--lang", "en"});
        QCOMPARE(run.exit, 0);
        // The "partly" part belongs to this case: the summaries expected in the other tests go
        // straight from "answered" to "not".
        QVERIFY2(run.err.contains("2 samples: 0 answered, 2 partly, 0 not, "), qPrintable(run.err));
    }
};

// Sets up a QCoreApplication without a GUI, so the tests need no display. The moc file is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestWatch)
#include "test_watch.moc"
