// The Debian package and the installed tree: the package is made into a temporary folder and
// the project installed under a temporary root, then what landed is listed, started and checked.
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Ran {
    int exitCode = -1;
    QString out;
    QString err;
};

// How long one tool may take before it is given up on: well inside the test's own limit (TIMEOUT
// in CMakeLists.txt), so that a tool that hangs is named rather than the whole test cut off.
constexpr int kToolLimitMs = 240000;

Ran run(const QString& program, const QStringList& args, const QByteArray& input = {},
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ran ran;
    if (!p.waitForStarted()) {
        ran.err = program + ": " + p.errorString();
        return ran;
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(kToolLimitMs)) {
        p.kill();
        p.waitForFinished();
        ran.err = program + " " + args.join(' ') + ": did not finish in " + QString::number(kToolLimitMs / 1000) + " s";
        return ran;
    }
    ran.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    ran.out = QString::fromUtf8(p.readAllStandardOutput());
    ran.err = QString::fromUtf8(p.readAllStandardError());
    return ran;
}

// The options a --help text lists: the first column of its option lines.
QSet<QString> listedOptions(const QString& help) {
    static const QRegularExpression optionLine(R"(^\s+-)");
    static const QRegularExpression columns(R"(\s{2,})");
    static const QRegularExpression option(R"((?<![\w-])--?[A-Za-z][\w-]*)");
    QSet<QString> found;
    for (const QString& line : help.split('\n')) {
        if (!optionLine.match(line).hasMatch()) {
            continue;
        }
        const QString head = line.trimmed().split(columns).value(0);
        for (const auto& m : option.globalMatch(head)) {
            found.insert(m.captured());
        }
    }
    return found;
}

// A manual page's source with roff's hyphens and font changes taken out.
QString plainRoff(QString roff) {
    roff.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    roff.remove(QRegularExpression(R"(\\f[BIRP])"));
    return roff;
}

// Every option the page names anywhere.
QSet<QString> namedOptions(const QString& text) {
    static const QRegularExpression option(R"((?<![\w-])--?[A-Za-z][\w-]*)");
    QSet<QString> found;
    for (const auto& m : option.globalMatch(text)) {
        found.insert(m.captured());
    }
    return found;
}

// The first words of the tagged paragraphs of the page's COMMANDS section.
QSet<QString> commandTags(const QString& text) {
    static const QRegularExpression macro(R"(^\.[A-Z]+\s+)");
    static const QRegularExpression command(R"(^[a-z][a-z-]*$)");
    const QStringList lines = text.split('\n');
    QSet<QString> found;
    bool inCommands = false;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].startsWith(".SH ")) {
            inCommands = lines[i] == ".SH COMMANDS";
        }
        if (!inCommands || lines[i] != ".TP") {
            continue;
        }
        const QString word = QString(lines[i + 1]).remove(macro).remove('"').section(' ', 0, 0);
        if (command.match(word).hasMatch()) {
            found.insert(word);
        }
    }
    return found;
}

QString sorted(const QSet<QString>& set) {
    QStringList list(set.begin(), set.end());
    list.sort();
    return list.join(' ');
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_deb;
    QString m_info;
    QHash<QString, QString> m_modes; // path in the package -> mode and owner, as dpkg-deb lists them

    QString root() const { return m_dir.filePath("root"); }
    QString installed(const QString& path) const { return root() + path; }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const Ran pack = run(TVK58_CPACK, {"-G", "DEB", "--config", TVK58_BUILD_ROOT "/CPackConfig.cmake",
                                           "-B", m_dir.filePath("deb")});
        QVERIFY2(pack.exitCode == 0, qPrintable(pack.out + pack.err));
        const QStringList debs = QDir(m_dir.filePath("deb")).entryList({"tvk58_*.deb"});
        QCOMPARE(debs.size(), 1);
        m_deb = m_dir.filePath("deb/" + debs.first());

        const Ran list = run("dpkg-deb", {"-c", m_deb});
        QVERIFY2(list.exitCode == 0, qPrintable(list.err));
        static const QRegularExpression entry(R"(^(\S+)\s+(\S+)\s+\d+\s+\S+\s+\S+\s+\.(/\S*)$)");
        for (const QString& line : list.out.split('\n', Qt::SkipEmptyParts)) {
            const auto m = entry.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            m_modes.insert(m.captured(3), m.captured(1) + ' ' + m.captured(2));
        }
        const Ran info = run("dpkg-deb", {"-I", m_deb});
        QVERIFY2(info.exitCode == 0, qPrintable(info.err));
        m_info = info.out;

        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DESTDIR", root());
        const Ran install = run(TVK58_CMAKE, {"--install", TVK58_BUILD_ROOT, "--prefix", "/usr"}, {}, env);
        QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));
    }

    void packageHoldsFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mode");
        const QString program = "-rwxr-xr-x root/root";
        const QString data = "-rw-r--r-- root/root";
        for (const char* name : {"tvk58", "tvk58-cli", "tvk58-sim"}) {
            QTest::addRow("%s", name) << QString("/usr/bin/") + name << program;
            QTest::addRow("%s.1", name) << QString("/usr/share/man/man1/%1.1.gz").arg(name) << data;
        }
        QTest::addRow("desktop entry") << "/usr/share/applications/tvk58.desktop" << data;
        QTest::addRow("svg icon") << "/usr/share/icons/hicolor/scalable/apps/tvk58.svg" << data;
        QTest::addRow("48 px icon") << "/usr/share/icons/hicolor/48x48/apps/tvk58.png" << data;
        QTest::addRow("128 px icon") << "/usr/share/icons/hicolor/128x128/apps/tvk58.png" << data;
        QTest::addRow("metainfo") << "/usr/share/metainfo/example.morvane.tvk58.metainfo.xml" << data;
        for (const char* doc : {"copyright", "changelog.gz", "README.Debian", "README.md", "cli.md",
                                "tvk58-cli.schema.json"}) {
            QTest::addRow("%s", doc) << QString("/usr/share/doc/tvk58/") + doc << data;
        }
    }
    void packageHoldsFiles() {
        QFETCH(QString, path);
        QFETCH(QString, mode);
        QVERIFY2(m_modes.contains(path), qPrintable(QStringList(m_modes.keys()).join('\n')));
        QCOMPARE(m_modes.value(path), mode);
    }

    // The package is what an install puts down: an install rule outside the package would show.
    void packageMatchesInstall() {
        QSet<QString> packaged;
        for (auto it = m_modes.cbegin(); it != m_modes.cend(); ++it) {
            if (!it.value().startsWith('d')) {
                packaged.insert(it.key());
            }
        }
        QSet<QString> put;
        QDirIterator it(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            put.insert(it.next().mid(root().size()));
        }
        QCOMPARE(sorted(packaged), sorted(put));
    }

    void packageControl_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        const Ran arch = run("dpkg", {"--print-architecture"});
        QTest::addRow("name") << "Package" << "tvk58";
        QTest::addRow("version") << "Version" << TVK58_VERSION;
        QTest::addRow("architecture") << "Architecture" << arch.out.trimmed();
        QTest::addRow("section") << "Section" << "electronics";
        QTest::addRow("recommends") << "Recommends" << "libqt6sql6-psql";
    }
    void packageControl() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        const auto m = QRegularExpression("^ " + field + ": (.*)$", QRegularExpression::MultilineOption).match(m_info);
        QVERIFY2(m.hasMatch(), qPrintable(m_info));
        QCOMPARE(m.captured(1).trimmed(), value);
    }

    // The libraries come from the binaries; the font, the platform plugins, Qt's Chinese texts and
    // the results store's SQLite driver are loaded at run time and must be named by hand.
    void packageDependencies_data() {
        QTest::addColumn<QString>("package");
        for (const char* name : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                                 "libqt6serialport6", "libqt6charts6", "libqt6sql6", "fonts-noto-cjk",
                                 "qt6-qpa-plugins", "qt6-translations-l10n", "libqt6sql6-sqlite"}) {
            QTest::addRow("%s", name) << name;
        }
    }
    // Any one of the Chinese faces the window takes: the 91 MB Noto set is not forced on anyone.
    void fontDependencyHasChoices() {
        QVERIFY2(m_info.contains("fonts-noto-cjk | fonts-wqy-zenhei | fonts-arphic-uming"), qPrintable(m_info));
    }

    // The same build made into a package twice, apart in time, gives the same bytes.
    void packageIsReproducible() {
        QFile first(m_deb);
        QVERIFY(first.open(QIODevice::ReadOnly));
        QTest::qWait(1100); // a package made a second later would carry another time, were any taken
        const Ran pack = run(TVK58_CPACK, {"-G", "DEB", "--config", TVK58_BUILD_ROOT "/CPackConfig.cmake",
                                           "-B", m_dir.filePath("again")});
        QVERIFY2(pack.exitCode == 0, qPrintable(pack.out + pack.err));
        QFile second(m_dir.filePath("again/" + QFileInfo(m_deb).fileName()));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QVERIFY(first.readAll() == second.readAll());
    }

    void packageDependencies() {
        QFETCH(QString, package);
        const auto m = QRegularExpression(R"(^ Depends: (.*)$)", QRegularExpression::MultilineOption).match(m_info);
        QVERIFY2(m.hasMatch(), qPrintable(m_info));
        QStringList names;
        for (const QString& dep : m.captured(1).split(',')) {
            names << dep.trimmed().section(' ', 0, 0);
        }
        QVERIFY2(names.contains(package), qPrintable(m.captured(1)));
    }

    void installedProgramsRun_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::addRow("tvk58-cli --help") << "tvk58-cli" << QStringList{"--help", "--lang", "en"} << "--port";
        QTest::addRow("tvk58-cli --version") << "tvk58-cli" << QStringList{"--version"} << TVK58_VERSION;
        QTest::addRow("tvk58-sim --help") << "tvk58-sim" << QStringList{"--help"} << "--baud";
        QTest::addRow("tvk58 --help") << "tvk58" << QStringList{"--help"} << "--demo";
        QTest::addRow("tvk58-sim --version") << "tvk58-sim" << QStringList{"--version"} << "tvk58-sim " TVK58_VERSION;
        QTest::addRow("tvk58 --version") << "tvk58" << QStringList{"--version"} << "tvk58 " TVK58_VERSION;
    }
    void installedProgramsRun() {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const Ran ran = run(installed("/usr/bin/" + program), args);
        QVERIFY2(ran.exitCode == 0, qPrintable(ran.err));
        QVERIFY2(ran.out.contains(says), qPrintable(ran.out));
    }

    void desktopEntry() {
        const QString path = installed("/usr/share/applications/tvk58.desktop");
        const Ran check = run("desktop-file-validate", {path});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        QVERIFY2(!check.out.contains("error:") && !check.out.contains("warning:"), qPrintable(check.out));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QHash<QString, QString> keys;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            keys.insert(line.section('=', 0, 0), line.section('=', 1));
        }
        // English where no translation applies, the window's own title in Chinese.
        QCOMPARE(keys.value("Name"), QString("TVK58 Configuration Tool"));
        QCOMPARE(keys.value("Name[zh_CN]"), QString("TVK58调试软件"));
        QVERIFY(!keys.value("GenericName").isEmpty());
        QCOMPARE(keys.value("Categories"), QString("Development;Electronics;"));
        // What it starts and shows is what the package put down.
        QVERIFY(QFileInfo(installed("/usr/bin/" + keys.value("Exec").section(' ', 0, 0))).isExecutable());
        for (const char* size : {"scalable/apps/%1.svg", "48x48/apps/%1.png", "128x128/apps/%1.png"}) {
            const QString icon = installed("/usr/share/icons/hicolor/" + QString(size).arg(keys.value("Icon")));
            QVERIFY2(QFileInfo::exists(icon), qPrintable(icon));
        }
    }

    // The software centres' entry, checked as they read it: it names the desktop entry the package
    // holds and this version.
    void metainfo() {
        const QString path = installed("/usr/share/metainfo/example.morvane.tvk58.metainfo.xml");
        const Ran check = run("appstreamcli", {"validate", "--no-net", "--explain", path});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        QVERIFY2(!QRegularExpression(R"(^[EW]: )", QRegularExpression::MultilineOption).match(check.out).hasMatch(),
                 qPrintable(check.out));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll());
        QVERIFY(xml.contains("<release version=\"" TVK58_VERSION "\""));
        QVERIFY(xml.contains("<launchable type=\"desktop-id\">tvk58.desktop</launchable>"));
        QVERIFY(xml.contains("<project_license>GPL-3.0-or-later</project_license>"));
    }

    // Judged as Debian judges a package: no error and no warning. What lintian only mentions
    // (informational tags) is left to the log.
    void lintianFindsNoFault() {
        const Ran check = run("lintian", {"--tag-display-limit", "0", m_deb});
        const QStringList faults = check.out.split('\n').filter(QRegularExpression(R"(^[EW]: )"));
        QVERIFY2(faults.isEmpty(), qPrintable(check.out + check.err));
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        if (!check.out.isEmpty()) {
            qInfo("%s", qPrintable(check.out));
        }
    }

    // The licence's notice, in the form Debian reads mechanically, and the changes in Debian's own
    // format, for this version.
    void copyrightAndChangelog() {
        QFile copyright(installed("/usr/share/doc/tvk58/copyright"));
        QVERIFY(copyright.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(copyright.readAll());
        QVERIFY(text.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
        QVERIFY(text.contains("License: GPL-3+"));
        QVERIFY(text.contains("/usr/share/common-licenses/LGPL-3"));
        const Ran changelog = run("gzip", {"-dc", installed("/usr/share/doc/tvk58/changelog.gz")});
        QCOMPARE(changelog.exitCode, 0);
        QVERIFY2(changelog.out.startsWith("tvk58 (" TVK58_VERSION ") "), qPrintable(changelog.out));
        QFile readme(installed("/usr/share/doc/tvk58/README.Debian"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QVERIFY(readme.readAll().contains("sudo adduser $USER dialout"));
    }

    // tvk58-cli's page is what the program prints with --man: made at build time from the texts
    // its help is made of, so the two cannot part.
    void cliManualPageIsGenerated() {
        const Ran page = run("gzip", {"-dc", installed("/usr/share/man/man1/tvk58-cli.1.gz")});
        QVERIFY2(page.exitCode == 0, qPrintable(page.err));
        const Ran man = run(installed("/usr/bin/tvk58-cli"), {"--man"});
        QCOMPARE(man.exitCode, 0);
        QCOMPARE(page.out, man.out);
        QVERIFY(page.out.contains("tvk58 " TVK58_VERSION));
        // Every field with what it takes, as write's help gives it.
        const Ran write = run(installed("/usr/bin/tvk58-cli"), {"write", "--help", "--lang", "en"});
        const QString fields = write.out.section("Fields:\n", 1).section("\n\n", 0, 0);
        QVERIFY(!fields.isEmpty());
        const QString text = plainRoff(page.out).simplified();
        for (const QString& line : fields.split('\n', Qt::SkipEmptyParts)) {
            const QString name = line.trimmed().section(' ', 0, 0);
            const QString takes = line.trimmed().section(' ', 1).trimmed();
            QVERIFY2(text.contains(".IP \"" + name + "\" 4 " + takes), qPrintable(line));
        }
    }

    void manualPages_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("help");     // every option this lists is described
        QTest::addColumn<QStringList>("helpAll");  // options the page may name beside them
        QTest::addColumn<QString>("commandsAfter"); // where the help lists the program's commands
        QTest::addRow("tvk58") << "tvk58" << QStringList{"--help"} << QStringList{"--help-all"} << "";
        QTest::addRow("tvk58-cli") << "tvk58-cli" << QStringList{"--help", "--lang", "en"} << QStringList{}
                                   << "Commands:";
        QTest::addRow("tvk58-sim") << "tvk58-sim" << QStringList{"--help"} << QStringList{} << "";
    }
    void manualPages() {
        QFETCH(QString, program);
        QFETCH(QStringList, help);
        QFETCH(QStringList, helpAll);
        QFETCH(QString, commandsAfter);
        const QString binary = installed("/usr/bin/" + program);
        const Ran page = run("gzip", {"-dc", installed("/usr/share/man/man1/" + program + ".1.gz")});
        QVERIFY2(page.exitCode == 0, qPrintable(page.err));
        const Ran render = run("groff", {"-man", "-Tutf8", "-ww", "-z"}, page.out.toUtf8());
        QVERIFY2(render.exitCode == 0 && render.err.isEmpty(), qPrintable(render.err));
        const QString text = plainRoff(page.out);

        const Ran top = run(binary, help);
        QVERIFY2(top.exitCode == 0, qPrintable(top.err));
        QSet<QString> listed = listedOptions(top.out);
        QSet<QString> commands;
        if (!commandsAfter.isEmpty()) {
            // One command a line, its description beside it; each command's help is on the page
            // too, its description word for word.
            const QString list = top.out.section(commandsAfter + "\n", 1).section("\n\n", 0, 0);
            for (const QString& line : list.split('\n', Qt::SkipEmptyParts)) {
                const QString c = line.trimmed().section(' ', 0, 0);
                commands.insert(c);
                const Ran own = run(binary, QStringList{c} + help);
                QVERIFY2(own.exitCode == 0, qPrintable(c + ": " + own.err));
                listed += listedOptions(own.out);
                const QString description = own.out.section("\n\n", 1, 1).simplified();
                QVERIFY2(!description.isEmpty() && text.simplified().contains(description), qPrintable(c + ": " + description));
            }
            QVERIFY(!commands.isEmpty());
        }
        QCOMPARE(sorted(commandTags(text)), sorted(commands));

        const QSet<QString> described = namedOptions(text);
        QVERIFY(!listed.isEmpty());
        QVERIFY2((listed - described).isEmpty(), qPrintable("not on the page: " + sorted(listed - described)));
        QSet<QString> known = listed;
        if (!helpAll.isEmpty()) {
            known += listedOptions(run(binary, helpAll).out);
        }
        QVERIFY2((described - known).isEmpty(), qPrintable("the program has no " + sorted(described - known)));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
