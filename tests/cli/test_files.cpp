// The files tvk58-cli reads and writes, on real files: the production log is only ever appended
// to, by one run at a time, and stops a run when the disk fills; profiles are read from regular
// files only and dump never replaces a device, a pipe or a directory.
#include "cli_run.h"
#include "store_places.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace tvk58;
using namespace tvk58::test;

namespace {

// The log's header and two rows of modules that are not among the simulated ones; and the same in
// the eleven columns of a log begun by an earlier version, under the names of its columns then
// and before they took the JSON document's names.
const QByteArray kShortHeader = "\xEF\xBB\xBF\"time\",\"id\",\"station\",\"baud\",\"parity\",\"stop\",\"temperature\","
                                "\"offset-before\",\"offset-after\",\"result\",\"reason\"\r\n";
const QByteArray kOlderHeader = QByteArray(kShortHeader).replace("offset-", "offset_");
const QByteArray kHeader = kShortHeader.chopped(2) +
                           ",\"reason-code\",\"temperature-before\",\"reference\",\"samples\",\"sensor\",\"profile\","
                           "\"profile-sha256\",\"tool-version\",\"bench\",\"operator\",\"port\"\r\n";
const QByteArray kShortRows =
    "\"2026-01-05T10:00:00+08:00\",\"4097\",\"1\",\"9600\",\"NONE\",\"1.0\",\"23.50\",\"0\",\"-0.2\",\"PASS\",\"\"\r\n"
    "\"2026-01-05T10:01:00+08:00\",\"4098\",\"1\",\"9600\",\"NONE\",\"1.0\",\"23.10\",\"0\",\"0\",\"FAIL\",\"x\"\r\n";
const QByteArray kRows =
    "\"2026-01-05T10:00:00+08:00\",\"4097\",\"1\",\"9600\",\"NONE\",\"1.0\",\"23.50\",\"0\",\"-0.2\",\"PASS\",\"\",\"\","
    "\"23.70\",\"23.5\",\"10\",\"K\",\"golden.json\",\"0d5f\",\"1.1.0\",\"bench 1\",\"Li\",\"COM1\"\r\n"
    "\"2026-01-05T10:01:00+08:00\",\"4098\",\"1\",\"9600\",\"NONE\",\"1.0\",\"23.10\",\"0\",\"0\",\"FAIL\",\"x\",\"sensor-fault\","
    "\"\",\"23.5\",\"10\",\"K\",\"golden.json\",\"0d5f\",\"1.1.0\",\"bench 1\",\"Li\",\"COM1\"\r\n";
// The IDs the simulated units have, one after another.
constexpr int kFirstSimulatedId = 0x3A7C + 0x0111;
constexpr int kSimulatedIdStep = 0x0111;

// Seconds, not minutes: a program that hangs on a file fails its row instead of the whole run.
constexpr int kQuickMs = 15000;

const QByteArray kProfile = R"({"format": "tvk58-profile", "version": 1, "fields": {"sensor": "K"}})";
constexpr qint64 kMiB = 1 << 20;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The kind of what is at path, not following a link; 0 when nothing is there.
mode_t kindOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Something at a path in dir that is not a regular file: the system's own devices (only ever
// opened), a pipe nobody writes to, a directory, a device node of our own, or links.
QString makeThing(const QString& kind, const QTemporaryDir& dir) {
    if (kind.startsWith("/dev/")) {
        return kind;
    }
    const QString path = dir.filePath(kind);
    const QByteArray name = QFile::encodeName(path);
    if (kind == "fifo") {
        ::mkfifo(name.constData(), 0600);
    } else if (kind == "directory") {
        QDir().mkdir(path);
    } else if (kind == "device") {
        // A node of the null device where the test may make one; where it may not, the system's
        // own, which only a program with the right to replace it could harm.
        if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
            return "/dev/null";
        }
    } else if (kind == "link") {
        writeFile(dir.filePath("target"), kHeader + kRows);
        QFile::link(dir.filePath("target"), path);
    } else if (kind == "dangling link") {
        QFile::link(dir.filePath("target"), path);
    }
    return path;
}

// The complete CR LF lines of bytes, each as its quoted fields; what follows the last is left out.
QList<QStringList> completeRows(const QByteArray& bytes) {
    QList<QStringList> rows;
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // after the last line end: empty, or a row cut short
    for (const QByteArray& line : lines) {
        QString text = QString::fromUtf8(line);
        if (!text.startsWith('"') || !text.endsWith("\"\r")) {
            qWarning("not a quoted CR LF row: %s", line.constData());
            return {};
        }
        rows << text.mid(1, text.size() - 3).split("\",\"");
    }
    return rows;
}

// A file-size limit for the child: writes past it fail with EFBIG, as on a full disk.
std::function<void()> fileSizeLimit(qint64 bytes) {
    if (bytes < 0) {
        return {};
    }
    return [bytes] {
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
    };
}

CliRun produce(const QString& log, const QStringList& more = {}, const std::function<void()>& inChild = {}) {
    return runCli(QStringList{"produce", "--simulate-units", "3", "--log", log, "--poll", "50", "--lang", "en"} + more,
                  QString(), kQuickMs * 2, inChild);
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT

    StorePlaces m_stores;

private slots:
    void initTestCase() { QVERIFY(m_stores.start()); }

    void aLogIsOnlyEverAppendedTo_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<qint64>("room"); // bytes the run may add to the file; -1 for no limit
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QByteArray>("added"); // what comes before the new rows
        QTest::addColumn<int>("units");        // modules run
        QTest::addColumn<int>("rows");         // rows logged
        const QByteArray cut = kHeader + kRows + kRows.left(30);
        QTest::newRow("no log yet") << false << QByteArray() << -1LL << 0 << "" << kHeader << 3 << 3;
        QTest::newRow("empty") << true << QByteArray() << -1LL << 0 << "" << kHeader << 3 << 3;
        QTest::newRow("header cut short") << true << kHeader.left(40) << -1LL << 0 << "" << kHeader.mid(40) << 3 << 3;
        QTest::newRow("two rows") << true << kHeader + kRows << -1LL << 0 << "" << QByteArray() << 3 << 3;
        QTest::newRow("earlier columns") << true << kShortHeader + kShortRows << -1LL << 0 << "eleven columns"
                                         << QByteArray() << 3 << 3;
        QTest::newRow("earlier columns under the older names") << true << kOlderHeader + kShortRows << -1LL << 0
                                                               << "eleven columns" << QByteArray() << 3 << 3;
        QTest::newRow("last row cut") << true << cut << -1LL << 0 << "" << QByteArray("\r\n") << 3 << 3;
        QTest::newRow("last row cut after its CR") << true << cut + "\r" << -1LL << 0 << "" << QByteArray("\n") << 3 << 3;
        QTest::newRow("last row cut, disk full") << true << cut << 0LL << 1 << "the disk is full" << QByteArray() << 0 << 0;
        // Room for one row (133 bytes) and part of the next: the second module is not logged, the
        // third not run.
        QTest::newRow("disk fills during the run")
            << true << kHeader + kRows << 200LL << 1 << QString("module id %1 (PASS) is not logged").arg(kFirstSimulatedId + kSimulatedIdStep)
            << QByteArray() << 2 << 1;
        QTest::newRow("garbage") << true << QByteArray::fromHex("7f454c4602010100000000") + "garbage\n" << -1LL << 1
                                 << "not a production log" << QByteArray() << 0 << 0;
        QTest::newRow("another table") << true << QByteArray("name,value\r\nx,1\r\n") << -1LL << 1
                                       << "not a production log" << QByteArray() << 0 << 0;
    }
    void aLogIsOnlyEverAppendedTo() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(qint64, room);
        QFETCH(int, exit);
        QFETCH(QString, said);
        QFETCH(QByteArray, added);
        QFETCH(int, units);
        QFETCH(int, rows);
        QTemporaryDir dir;
        const QString log = dir.filePath("line.csv");
        if (exists) {
            QVERIFY(writeFile(log, before));
        }
        const qint64 limit = room < 0 ? -1 : before.size() + room;
        // A file-size limit stands for a full disk for the log alone: the results store is then
        // the server's, out of its reach.
        const QStringList store =
            limit < 0 ? QStringList{} : QStringList{"--db", m_stores.fresh("postgresql")};
        // The bench named, so that a row is as long on every host.
        const CliRun run = produce(log, store + QStringList{"--bench", "bench 1"}, fileSizeLimit(limit));
        QCOMPARE(run.exit, exit);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QCOMPARE(run.err.count("simulated module "), units);
        QCOMPARE(run.out.contains("3 modules: 3 PASS"), exit == 0);

        const QByteArray after = readFile(log);
        QVERIFY2(after.startsWith(before), "what was in the log is kept as it was");
        QVERIFY(after.mid(before.size()).startsWith(added));
        if (limit >= 0) {
            QVERIFY(after.size() <= limit);
        }
        const QList<QStringList> logged = completeRows(after.mid(before.size() + added.size()));
        QCOMPARE(logged.size(), rows);
        for (qsizetype i = 0; i < logged.size(); ++i) {
            QCOMPARE(logged[i].size(), before.startsWith(kShortHeader) || before.startsWith(kOlderHeader) ? 11 : 22);
            QCOMPARE(logged[i][1], QString::number(kFirstSimulatedId + i * kSimulatedIdStep));
            QCOMPARE(logged[i][9], QString("PASS"));
        }
    }

    // A second run on a log that one run is using is refused before it starts, and says who has it.
    void aSecondRunOnTheLogIsRefused_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("said");
        QTest::newRow("zh") << "zh" << "另一个生产进程（PID %1）";
        QTest::newRow("en") << "en" << "in use by another produce run (PID %1)";
    }
    void aSecondRunOnTheLogIsRefused() {
        QFETCH(QString, lang);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString log = dir.filePath("line.csv");
        SimProcess sim;
        QVERIFY(sim.start({"--latency", "1"}));
        QProcess first;
        first.setProcessChannelMode(QProcess::SeparateChannels);
        first.start(TVK58_CLI, {"produce", "--device", sim.path(), "--log", log, "--poll", "50", "--lang", "en"});
        const auto stop = qScopeGuard([&first] { stopProcess(first); });
        QVERIFY(waitForLine(first, QProcess::StandardError, "unplug the module", 20000));

        const CliRun second = runCli({"produce", "--simulate-units", "3", "--log", log, "--lang", lang}, QString(), kQuickMs);
        QCOMPARE(second.exit, 1);
        QVERIFY2(second.err.contains(said.arg(first.processId())), qPrintable(second.err));
        QCOMPARE(hasCjk(second.err), lang == "zh");
        QVERIFY(!second.err.contains("simulated module"));

        ::kill(pid_t(first.processId()), SIGINT);
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitCode(), 0);
        const QByteArray after = readFile(log);
        QVERIFY(after.startsWith(kHeader));
        QCOMPARE(completeRows(after.mid(kHeader.size())).size(), 1);
        // The lock goes with the run that held it.
        QCOMPARE(produce(log).exit, 0);
    }

    void aLogThatIsNotAFileIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        for (const char* kind : {"/dev/null", "/dev/full", "/dev/zero", "fifo", "directory"}) {
            QTest::newRow(kind) << kind << "not a regular file";
        }
        QTest::newRow("link") << "link" << "a symbolic link";
        QTest::newRow("dangling link") << "dangling link" << "a symbolic link";
    }
    void aLogThatIsNotAFileIsRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString log = makeThing(kind, dir);
        const mode_t was = kindOf(log);
        const QByteArray target = readFile(dir.filePath("target"));
        const CliRun run = produce(log);
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QCOMPARE(run.err.count("simulated module "), 0);
        QCOMPARE(kindOf(log), was);
        QCOMPARE(readFile(dir.filePath("target")), target); // nothing written through a link
        QCOMPARE(kindOf(dir.filePath("target")) != 0, kind == "link");
    }

    // restore and produce --profile read a profile from a regular file of at most 1 MiB, and
    // refuse anything else at once: no wait for a pipe's writer, no reading a device forever.
    void aProfileIsReadFromARegularFileOnly_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("said");
        for (const char* command : {"restore", "produce"}) {
            for (const char* kind : {"/dev/zero", "/dev/null", "fifo", "directory"}) {
                QTest::addRow("%s %s", command, kind) << command << kind << 1 << "not a regular file";
            }
            QTest::addRow("%s 1 MiB", command) << command << "1 MiB" << 0 << "";
            QTest::addRow("%s over 1 MiB", command) << command << "over 1 MiB" << 1 << "larger than 1 MiB";
        }
    }
    void aProfileIsReadFromARegularFileOnly() {
        QFETCH(QString, command);
        QFETCH(QString, kind);
        QFETCH(int, exit);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString profile = makeThing(kind, dir);
        if (kind.contains("MiB")) {
            // A valid profile, padded with white space to the size.
            QVERIFY(writeFile(profile, kProfile.leftJustified(kMiB + (kind.startsWith("over") ? 1 : 0), ' ')));
        }
        const QString log = dir.filePath("line.csv");
        SimProcess sim;
        QVERIFY(sim.start({"--latency", "1"}));
        const CliRun run = command == "restore"
                               ? runCli({"--device", sim.path(), "restore", profile, "--dry-run", "--lang", "en"},
                                        QString(), kQuickMs)
                               : runCli({"produce", "--simulate-units", "1", "--profile", profile, "--log", log,
                                         "--poll", "50", "--lang", "en"}, QString(), kQuickMs);
        QCOMPARE(run.exit, exit);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        if (command == "produce") {
            QCOMPARE(QFile::exists(log), exit == 0); // refused before the log is touched
        }
    }

    // dump replaces a regular file (through a link, the file it points to) and makes a new one,
    // and refuses before it writes anything what is not one.
    void dumpWritesOnlyARegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("exit");
        QTest::newRow("new file") << "new.json" << 0;
        QTest::newRow("old profile") << "old.json" << 0;
        QTest::newRow("link to a file") << "link" << 0;
        QTest::newRow("fifo") << "fifo" << 1;
        QTest::newRow("directory") << "directory" << 1;
        QTest::newRow("device") << "device" << 1;
    }
    void dumpWritesOnlyARegularFile() {
        QFETCH(QString, kind);
        QFETCH(int, exit);
        QTemporaryDir dir;
        const QString target = makeThing(kind, dir);
        if (kind == "old.json") {
            QVERIFY(writeFile(target, "{}"));
        }
        const mode_t was = kindOf(target);
        const auto files = [&dir] { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden); };
        QStringList expected = files();
        if (exit == 0 && !expected.contains(QFileInfo(target).fileName())) {
            expected << QFileInfo(target).fileName();
            expected.sort();
        }
        SimProcess sim;
        QVERIFY(sim.start({"--latency", "1"}));
        const CliRun run = runOn(sim.path(), {"dump", target, "--lang", "en"});
        QCOMPARE(run.exit, exit);
        QCOMPARE(files(), expected); // no file of the save left behind
        if (exit != 0) {
            QVERIFY2(run.err.contains("not a regular file"), qPrintable(run.err));
            QCOMPARE(kindOf(target), was);
            return;
        }
        QCOMPARE(kindOf(target), was ? was : mode_t(S_IFREG)); // a link stays a link
        const QJsonObject saved = QJsonDocument::fromJson(readFile(target)).object();
        QCOMPARE(saved["format"].toString(), QString("tvk58-profile"));
        QCOMPARE(saved["fields"].toObject().size(), 17);
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
