// tvk58-cli ports: each number of the map with its device, stable name and whether it opens, on
// pseudo-terminals (one held by a second port object), a missing device, and an injected layer
// for the refusals a pseudo-terminal cannot give.
#include "by_id_folder.h"
#include "cli_run.h"
#include "commands.h"
#include "fake_layer.h"
#include "pty_master.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTest>

using namespace tvk58;
using namespace tvk58::cli;
using tvk58::test::ByIdFolder;
using tvk58::test::FtdiName;
using tvk58::test::PtyMaster;

namespace {

// The listed entry of a port, as the document gives it.
QJsonObject entryOf(const QJsonObject& document, const QString& port) {
    for (const auto& value : document["ports"].toArray()) {
        if (value.toObject()["name"].toString() == port) {
            return value.toObject();
        }
    }
    return {};
}

} // namespace

class TestPorts : public QObject {
    Q_OBJECT
  private slots:
    void realDevices() {
        PtyMaster adapter, held;
        ByIdFolder byId;
        QVERIFY(adapter.ok() && held.ok() && byId.ok());
        const QString stable = byId.link(FtdiName("A1B2C3"), adapter.path());
        QVERIFY(!stable.isEmpty());
        PortMap map;
        map.Set(1, stable.toStdString());
        map.Set(2, held.path().toStdString());
        map.Set(3, byId.path().toStdString() + "/" + FtdiName("GONE00").toStdString());
        auto layer = std::make_shared<QtSerialLayer>(map);
        layer->SetByIdFolder(byId.folder());
        QtSerialLayer other(map);
        QCOMPARE(other.sio_open(2), int(kSioOk));

        Output out(true);
        QVERIFY(RunPorts(*layer, {1, 2, 3}, out).ok());
        const QJsonObject& doc = out.Document();
        QCOMPARE(doc["ports"].toArray().size(), 3);
        const QJsonObject one = entryOf(doc, "COM1");
        QCOMPARE(one["path"].toString(), stable);
        QCOMPARE(one["device"].toString(), adapter.path());
        QCOMPARE(one["stable-name"].toString(), FtdiName("A1B2C3"));
        QCOMPARE(one["open"].toString(), QString("ok"));
        const QJsonObject two = entryOf(doc, "COM2");
        QCOMPARE(two["open"].toString(), QString("busy"));
        QCOMPARE(two["holder"].toInteger(), QCoreApplication::applicationPid());
        QVERIFY(two["stable-name"].isNull());
        const QJsonObject three = entryOf(doc, "COM3");
        QCOMPARE(three["open"].toString(), QString("missing"));
        QCOMPARE(three["device"].toString(), three["path"].toString());
        // What opened is closed again: the port is free for the command that follows.
        QCOMPARE(layer->sio_open(1), int(kSioOk));
    }

    void refusals_data() {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("state");
        QTest::newRow("no permission") << int(kSioNoPermission) << "no-permission";
        QTest::newRow("would not open") << int(kSioOpenFailed) << "failed";
        QTest::newRow("held by a program without a lock") << int(kSioInUse) << "busy";
    }
    void refusals() {
        QFETCH(int, refusal);
        QFETCH(QString, state);
        test::FakeLayer layer;
        layer.openRefusal[4] = refusal;
        Output out(true);
        QVERIFY(RunPorts(layer, {4}, out).ok());
        const QJsonObject four = entryOf(out.Document(), "COM4");
        QCOMPARE(four["open"].toString(), state);
        QCOMPARE(four["path"].toString(), QString("/dev/fake4"));
        QVERIFY(!four.contains("holder"));
        QVERIFY(!layer.open.contains(4));
    }

    // The program itself, on the map TVK58_PORTS gives: one line per port, exit 0 whatever the
    // ports are; --port narrows the list to one.
    void commandLine() {
        PtyMaster pty;
        QVERIFY(pty.ok());
        const QString ports = "1=" + pty.path() + ",5=/nonexistent/ttyUSB7";
        const auto text = test::runCli({"ports"}, ports);
        QCOMPARE(text.exit, 0);
        QCOMPARE(text.out.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"port=COM1 path=" + pty.path() + " device=" + pty.path() +
                                  " stable=- open=ok",
                              "port=COM5 path=/nonexistent/ttyUSB7 device=/nonexistent/ttyUSB7 "
                              "stable=- open=missing"}));
        const auto json = test::runCli({"--json", "ports"}, ports);
        QCOMPARE(json.exit, 0);
        QCOMPARE(json.json()["ok"].toBool(), true);
        QCOMPARE(json.json()["ports"].toArray().size(), 2);
        const auto one = test::runCli({"--port", "COM5", "--json", "ports"}, ports);
        QCOMPARE(one.json()["ports"].toArray().size(), 1);
        QCOMPARE(entryOf(one.json(), "COM5")["open"].toString(), QString("missing"));
    }
};

QTEST_GUILESS_MAIN(TestPorts)
#include "test_ports.moc"
