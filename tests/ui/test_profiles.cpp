// 保存配置… and 载入配置…: the window writes the command line's profile format from reads through
// its own request queue, and puts a profile on the module after showing the difference. A profile
// the window saves is one tvk58-cli restore finds nothing to change in, and one tvk58-cli dump
// wrote makes the window write nothing. Against the simulated module on a paced line, in virtual
// time.
#include "../cli/cli_run.h"
#include "frm_main.h"
#include "profile_tool.h"
#include "toolbox_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tvk58;
using namespace tvk58::test;

class TestProfiles : public QObject, ToolboxFixture {
    Q_OBJECT

    QTemporaryDir dir;

    // Runs the menu entry with the file dialog answering path, until the run has ended or its
    // comparison is shown.
    bool run(const QString& entry, const QString& path) {
        answerFile = path;
        const auto menu = w->BuildMonitorMenu();
        QAction* action = menuEntry(*menu, entry);
        if (!action) {
            return false;
        }
        action->trigger();
        return pollUntil([&] { return !w->Profiles().Busy() || w->Profiles().Dialog(); });
    }
    int writes() const { return int(w->MonitorText().count(QRegularExpression("发送: \r\n07 06 "))); }
    QJsonObject fieldsOf(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()["fields"].toObject()
                                              : QJsonObject();
    }

private slots:
    void initTestCase() {
        HookWindow();
        QVERIFY(dir.isValid());
    }
    void cleanup() { closeAll(); }

    // Saved by the window: every setting, and nothing for restore to change.
    void savedIsRestoredUnchanged() {
        QVERIFY(onModule());
        const QString path = dir.filePath("window.json");
        QVERIFY(run("保存配置…", path));
        QVERIFY2(w->Profiles().Report().startsWith("配置已保存到"), qPrintable(w->Profiles().Report()));
        const QJsonObject fields = fieldsOf(path);
        QCOMPARE(fields["station"].toString(), QString("7"));
        QVERIFY(fields.size() > 10);
        QVERIFY(messages.isEmpty());
        closeWindow();
        const CliRun dry = runOn(sim->path(), {"restore", path, "--dry-run", "--json"});
        QCOMPARE(dry.exit, 0);
        QCOMPARE(dry.json()["differences"].toArray().size(), 0);
    }

    // Dumped by the command line: shown beside the module's values, the same, and nothing written.
    void dumpedLoadsWithoutWrites() {
        sim = std::make_unique<LineSim>();
        QVERIFY(sim->start({"--steady", "--station", "7", "--temperature", "23.5"}));
        const QString path = dir.filePath("cli.json");
        QCOMPARE(runOn(sim->path(), {"dump", path}).exit, 0);
        openWindow(sim->path(), {"9600", 0, "7"});
        QVERIFY(run("载入配置…", path));
        frmProfile* dialog = w->Profiles().Dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->Table()->rowCount(), fieldsOf(path).size());
        for (int r = 0; r < dialog->Table()->rowCount(); ++r) {
            QCOMPARE(dialog->Table()->item(r, 1)->text(), dialog->Table()->item(r, 2)->text());
        }
        QCOMPARE(dialog->Status(), QString("模块与配置文件一致"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        QVERIFY(pollUntil([&] { return !w->Profiles().Busy(); }));
        QCOMPARE(w->Profiles().Report(), QString("模块与配置文件一致, 未写入"));
        QCOMPARE(writes(), 0);
    }

    // Two fields changed in the file: only they are written, read back, and said.
    void writesWhatDiffers() {
        QVERIFY(onModule());
        const QString path = dir.filePath("changed.json");
        QVERIFY(run("保存配置…", path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonObject fields = root["fields"].toObject();
        fields["sensor"] = "J";
        fields["pwm-value"] = "123";
        root["fields"] = fields;
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(root).toJson());
        file.close();
        QVERIFY(run("载入配置…", path));
        frmProfile* dialog = w->Profiles().Dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->Status(), QString("2 项不同, 按确定写入"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        QVERIFY(pollUntil([&] { return !w->Profiles().Busy(); }));
        QCOMPARE(w->Profiles().Report(), QString("已写入: sensor, pwm-value; 未写入: -"));
        QCOMPARE(writes(), 2);
        closeWindow();
        const CliRun dry = runOn(sim->path(), {"restore", path, "--dry-run", "--json"});
        QCOMPARE(dry.json()["differences"].toArray().size(), 0);
    }

    // 停止 while a save reads: no file, and the run says it stopped after the read on the line.
    void stopEndsASave() {
        QVERIFY(onModule());
        const QString path = dir.filePath("stopped.json");
        answerFile = path;
        w->SaveProfile();
        QVERIFY(w->Profiles().Busy());
        QVERIFY(pollUntil([&] { return count("接收: ") > 0; }));
        QVERIFY(w->Stop() > 0);
        QVERIFY(pollUntil([&] { return !w->Profiles().Busy() && !w->RunWaiting(); }));
        QVERIFY(w->Profiles().Report().startsWith("已停止"));
        QVERIFY(!QFile::exists(path));
    }

    // A file that is no profile is said in a box; nothing goes out.
    void refusesANonProfile() {
        QVERIFY(onModule());
        const QString path = dir.filePath("bad.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"format\": \"tvk58-profile\", \"version\": 1, \"fields\": {\"sensor\": \"banana\"}}");
        file.close();
        const int sent = count("发送: ");
        QVERIFY(run("载入配置…", path));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].text.startsWith("配置文件无效"));
        QCOMPARE(count("发送: "), sent);
    }
};

QTEST_MAIN(TestProfiles)
#include "test_profiles.moc"
