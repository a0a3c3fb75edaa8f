// The simulator is found beside the running program first, then where the build tree makes it,
// then on the PATH; a file of that name that cannot be run is passed over.
#include "demo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tvk58;

class TestFindSimulator : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_root;

    // root/<folder>/tvk58-sim, runnable or not.
    QString stub(const QString& folder, bool runnable) const {
        QDir(m_root.path()).mkpath(folder);
        const QString path = QDir(m_root.path()).filePath(folder + "/tvk58-sim");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n") < 0) {
            return {};
        }
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (runnable) {
            permissions |= QFile::ExeOwner;
        }
        return file.setPermissions(permissions) ? path : QString();
    }

private slots:
    void lookupOrder_data() {
        QTest::addColumn<QStringList>("present"); // of beside, build, path1, path2; "-x": not runnable
        QTest::addColumn<QString>("found");       // the folder of the one found, or empty
        QTest::newRow("beside first") << QStringList{"beside", "build", "path1"} << "beside";
        QTest::newRow("build tree next") << QStringList{"build", "path1"} << "build";
        QTest::newRow("then the PATH") << QStringList{"path1"} << "path1";
        QTest::newRow("the PATH in order") << QStringList{"path1", "path2"} << "path1";
        QTest::newRow("second PATH folder") << QStringList{"path2"} << "path2";
        QTest::newRow("not runnable beside") << QStringList{"beside-x", "build"} << "build";
        QTest::newRow("not runnable in the tree") << QStringList{"build-x", "path2"} << "path2";
        QTest::newRow("nowhere") << QStringList{"path1-x"} << "";
    }
    void lookupOrder() {
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        QVERIFY(m_root.isValid());
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        QMap<QString, QString> made;
        for (const QString& entry : present) {
            const bool runnable = !entry.endsWith("-x");
            const QString folder = QString(entry).remove("-x");
            made[folder] = stub(tag + "/" + folder, runnable);
            QVERIFY(!made[folder].isEmpty());
        }
        const QDir base(QDir(m_root.path()).filePath(tag));
        SimulatorPlaces places;
        places.programFolder = base.filePath("beside");
        places.buildTreeProgram = base.filePath("build/tvk58-sim");
        places.searchPath = {base.filePath("path1"), base.filePath("path2")};
        QCOMPARE(FindSimulatorIn(places), found.isEmpty() ? QString() : made.value(found));
    }

    // The running program's own places: its folder, the build tree's simulator, the PATH.
    void runningProgramsPlaces() {
        const SimulatorPlaces places = RunningProgramsPlaces();
        QCOMPARE(places.programFolder, QCoreApplication::applicationDirPath());
        QCOMPARE(places.buildTreeProgram, QStringLiteral(TVK58_SIM));
        QVERIFY(!places.searchPath.isEmpty());
        QCOMPARE(FindSimulatorIn(places), QStringLiteral(TVK58_SIM));
    }
};

QTEST_GUILESS_MAIN(TestFindSimulator)
#include "test_find_simulator.moc"
