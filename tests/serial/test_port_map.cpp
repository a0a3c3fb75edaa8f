// Port numbers to devices: the platform's map and the one given in TVK58_PORTS.
#include "port_map.h"

#include <QSettings>
#include <QTest>

using tvk58::PortMap;

// Checks how a port number becomes a device path, by building maps from each source and comparing
// lookups, kept entries and warning counts. The sources rank: TVK58_PORTS, when set, replaces
// everything, otherwise the settings section is laid over the platform's map. An unmapped number
// gives an empty string. The environment variable and the settings store outlive a single test
// method, so the methods that change them also reset them.
class TestPortMap : public QObject {
    Q_OBJECT
private slots:
    // Each range is probed at both ends, where an offset error would show: 17 to 48 map to ttyS0
    // to ttyS31, since 48 - 17 = 31. Number 49 is the first without a device, so FirstFree()
    // returns it.
    void platformDefault() {
        const PortMap map = PortMap::PlatformDefault();
#ifndef _WIN32
        QCOMPARE(map.Device(1), std::string("/dev/ttyUSB0"));
        QCOMPARE(map.Device(8), std::string("/dev/ttyUSB7"));
        QCOMPARE(map.Device(9), std::string("/dev/ttyACM0"));
        QCOMPARE(map.Device(16), std::string("/dev/ttyACM7"));
        QCOMPARE(map.Device(17), std::string("/dev/ttyS0"));
        QCOMPARE(map.Device(48), std::string("/dev/ttyS31"));
        QCOMPARE(map.Device(49), std::string());
        QCOMPARE(map.FirstFree(), 49);
#endif
    }

    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // "n=device" entries kept, in order
        QTest::addColumn<int>("warnings");
        QTest::newRow("two entries") << "1=/tmp/ttyV0,3=/dev/ttyUSB2"
                                     << QStringList{"1=/tmp/ttyV0", "3=/dev/ttyUSB2"} << 0;
        QTest::newRow("empty") << "" << QStringList{} << 0;
        QTest::newRow("limits") << "1=/a,100=/b" << QStringList{"1=/a", "100=/b"} << 0;
        // 0, 101 and -3 fall outside 1 to 100; each costs one warning and the valid entry after
        // them is still kept.
        QTest::newRow("out of range") << "0=/a,101=/b,-3=/c,5=/d" << QStringList{"5=/d"} << 3;
        // Five rejects: a name for a number, no equals sign, no device, no number, and a digit
        // with a letter behind it.
        QTest::newRow("malformed") << "x=/a,7,8=,=/b,9x=/c,12=/dev/x" << QStringList{"12=/dev/x"} << 5;
        // Empty items between commas are skipped without a warning.
        QTest::newRow("stray commas") << ",2=/a,," << QStringList{"2=/a"} << 0;
        // Only the first equals sign separates number from device.
        QTest::newRow("device with equals") << "4=/tmp/a=b" << QStringList{"4=/tmp/a=b"} << 0;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(int, warnings);
        std::string warned;
        const PortMap map = PortMap::Parse(text.toStdString(), &warned);
        QStringList got;
        for (const auto& [n, device] : map.Entries()) {
            got << QString::number(n) + "=" + QString::fromStdString(device);
        }
        QCOMPARE(got, expected);
        // Parse ends each warning with a newline, so counting newlines counts warnings.
        QCOMPARE(int(std::count(warned.begin(), warned.end(), '\n')), warnings);
    }

    void environmentReplacesTheWholeMap() {
        qputenv("TVK58_PORTS", "2=/tmp/x");
        const PortMap map = PortMap::FromEnvironment();
        QCOMPARE(map.Device(2), std::string("/tmp/x"));
        QCOMPARE(map.Device(1), std::string());
        // Number 1 is free because the platform's entries are gone, not merged.
        QCOMPARE(map.FirstFree(), 1);
        qunsetenv("TVK58_PORTS");
        QVERIFY(!PortMap::FromEnvironment().Device(1).empty());
    }

    // The [Ports] section of the window's settings file, read as the window and tvk58-cli read it:
    // over the platform's map, unless TVK58_PORTS replaces everything.
    void settingsSection() {
        const QString store = PortMap::kSettingsStore;
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, store, store);
        // Leftover keys would upset the entry and warning counts below.
        settings.clear();
        settings.setValue("Ports/1", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
        settings.setValue("Ports/60", "/tmp/ttyV0");
        settings.setValue("Ports/0", "/tmp/a");
        settings.setValue("Ports/101", "/tmp/b");
        settings.setValue("Ports/x", "/tmp/c");
        settings.setValue("Ports/7", "");
        settings.setValue("Config/ComPort", "3"); // another section is not ports
        // Writes the pending values out before PortMap reads the store.
        settings.sync();

        std::string warned;
        const PortMap map = PortMap::WithSettings(PortMap::PlatformDefault(), store.toStdString(), &warned);
        QCOMPARE(map.Device(1), std::string("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"));
        QCOMPARE(map.Device(60), std::string("/tmp/ttyV0"));
        QCOMPARE(map.Device(3), PortMap::PlatformDefault().Device(3));
        QCOMPARE(map.Device(7), PortMap::PlatformDefault().Device(7));
        // Port 1 replaces an existing entry and 60 adds one; the rejected keys add none.
        QCOMPARE(map.Entries().size(), PortMap::PlatformDefault().Entries().size() + 1);
        // One warning each for 0, 101, x and the empty device of 7, which keeps its platform
        // entry.
        QCOMPARE(int(std::count(warned.begin(), warned.end(), '\n')), 4);

        qunsetenv("TVK58_PORTS");
        QCOMPARE(PortMap::FromEnvironment().Device(60), std::string("/tmp/ttyV0"));
        qputenv("TVK58_PORTS", "2=/tmp/x");
        QCOMPARE(PortMap::FromEnvironment().Device(60), std::string());
        QCOMPARE(PortMap::FromEnvironment().Device(1), std::string());
        qunsetenv("TVK58_PORTS");
        settings.clear();
    }
};

QTEST_GUILESS_MAIN(TestPortMap)
#include "test_port_map.moc"
