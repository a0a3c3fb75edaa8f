// Stable names of serial devices against a temporary folder of links in the place of
// /dev/serial/by-id; a port mapped by its stable name opens the pseudo-terminal behind it and asks
// it for low-latency delivery, which a pseudo-terminal refuses without failing the open.
#include "by_id_folder.h"
#include "pty_master.h"
#include "qt_serial_layer.h"
#include "stable_name.h"

#include <QDir>
#include <QTest>

#include <sys/stat.h>

using namespace tvk58;
using tvk58::test::ByIdFolder;
using tvk58::test::FtdiName;
using tvk58::test::PtyMaster;

class TestStableName : public QObject {
    Q_OBJECT

    PtyMaster a, b, unnamed;
    ByIdFolder byId;
    QTemporaryDir elsewhere;
    QString linkA, linkB;

  private slots:
    void initTestCase() {
        QVERIFY(a.ok() && b.ok() && unnamed.ok() && byId.ok() && elsewhere.isValid());
        linkA = byId.link(FtdiName("A1B2C3"), a.path());
        linkB = byId.link(FtdiName("D4E5F6"), b.path());
        QVERIFY(!linkA.isEmpty() && !linkB.isEmpty());
        // A device that is gone leaves a dangling link behind until udev removes it.
        QVERIFY(!byId.link(FtdiName("GONE00"), elsewhere.filePath("no-such-device")).isEmpty());
        QVERIFY(QFile::link(a.path(), elsewhere.filePath("ttyV0")));
    }

    void stableNameOf_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("the device") << a.path() << FtdiName("A1B2C3");
        QTest::newRow("the other device") << b.path() << FtdiName("D4E5F6");
        QTest::newRow("the stable name itself") << linkB << FtdiName("D4E5F6");
        QTest::newRow("another link to the device")
            << elsewhere.filePath("ttyV0") << FtdiName("A1B2C3");
        QTest::newRow("a device with no stable name") << unnamed.path() << QString();
        QTest::newRow("no such device") << elsewhere.filePath("ttyUSB9") << QString();
        QTest::newRow("the dangling link") << byId.path() + "/" + FtdiName("GONE00") << QString();
    }
    void stableNameOf() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(StableNameOf(path.toStdString(), byId.folder())), name);
    }

    void noFolderNoName() {
        QCOMPARE(StableNameOf(a.path().toStdString(), elsewhere.filePath("by-id").toStdString()),
                 std::string());
    }

    void deviceBehindTheStableName() {
        QCOMPARE(QString::fromStdString(DeviceBehind(linkA.toStdString())), a.path());
        QCOMPARE(DeviceBehind(elsewhere.filePath("ttyUSB9").toStdString()), std::string());
    }

    // COM1 is the adapter by its stable name: the open reaches the device behind it, the
    // description names both, and the driver is asked for low latency on the device itself.
    void portByStableNameOpensTheDevice() {
        PortMap map;
        map.Set(1, linkA.toStdString());
        QtSerialLayer layer(std::move(map));
        layer.SetByIdFolder(byId.folder());
        std::vector<bool> answers;
        dev_t asked = 0;
        layer.SetLowLatencyRequest([&](int fd) {
            struct stat st {};
            if (::fstat(fd, &st) == 0) {
                asked = st.st_rdev;
            }
            answers.push_back(RequestLowLatency(fd));
            return answers.back();
        });
        QCOMPARE(QString::fromStdString(layer.StableNameOf(1)), FtdiName("A1B2C3"));
        QCOMPARE(QString::fromStdString(layer.DescriptionOf(1)),
                 a.path() + " (" + FtdiName("A1B2C3") + ")");

        QCOMPARE(layer.sio_open(1), int(kSioOk));
        QCOMPARE(answers, std::vector<bool>{false}); // a pseudo-terminal has no such flag
        struct stat device {};
        QCOMPARE(::stat(a.path().toLocal8Bit().constData(), &device), 0);
        QCOMPARE(asked, device.st_rdev);

        QVERIFY(a.write("\x01\x03"));
        QVERIFY(layer.WaitReadable(1, 5000));
        std::uint8_t got[8] = {};
        QCOMPARE(layer.sio_read(1, got, sizeof got), 2);
        QCOMPARE(got[1], std::uint8_t(0x03));
        const std::uint8_t out[] = {0x7f};
        QCOMPARE(layer.sio_write(1, out, 1), 1);
        QCOMPARE(a.read(), QByteArray("\x7f"));
        QCOMPARE(layer.sio_close(1), int(kSioOk));
    }

    // A device with no stable name, and a mapped link outside the folder, are shown as mapped.
    void descriptionWithoutStableName() {
        PortMap map;
        map.Set(1, unnamed.path().toStdString());
        map.Set(2, elsewhere.filePath("ttyV0").toStdString());
        QtSerialLayer layer(std::move(map));
        layer.SetByIdFolder(byId.folder());
        QCOMPARE(QString::fromStdString(layer.DescriptionOf(1)), unnamed.path());
        QCOMPARE(QString::fromStdString(layer.DescriptionOf(2)),
                 elsewhere.filePath("ttyV0") + " (" + FtdiName("A1B2C3") + ")");
    }
};

QTEST_GUILESS_MAIN(TestStableName)
#include "test_stable_name.moc"
