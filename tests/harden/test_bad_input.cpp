// What a user or a spoilt settings store can hand the window: line settings that are no list
// position, and text in every value box and in Slaveaddr that no register takes. The window loads
// with its defaults; a bad entry is refused with a message and nothing goes on the line.
#include "frm_main.h"
#include "message_box.h"
#include "pty_master.h"
#include "register_controls.h"
#include "values.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace tvk58;
using tvk58::test::PtyMaster;

namespace {

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Bytes bytesOf(const QByteArray& b) {
    return Bytes(b.begin(), b.end());
}

// Text no register takes as it stands, from the plainly wrong to what a number parser might
// half-accept. "-0" is zero: boxes and Slaveaddr that take 0 take it.
QList<QPair<QString, QString>> badTexts() {
    return {
        {"empty", ""},
        {"blank", " "},
        {"letters", "abc"},
        {"1e999", "1e999"},
        {"nan", "nan"},
        {"inf", "inf"},
        {"minus zero", "-0"},
        {"huge", "1" + QString(400, '0')},
        {"300 digits", QString(300, '9')},
        {"hex", "0x1F"},
        {"decimal comma", "1,5"},
        {"full-width digits", QString::fromUtf8("１２")},
        {"Arabic-Indic digits", QString::fromUtf8("١٢")},
        {"embedded NUL", QString("1") + QChar(0) + "2"},
    };
}

bool isMinusZero(const QString& text) {
    return text == "-0";
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT

    QList<MessageRecord> messages;
    PtyMaster ports[2];
    std::unique_ptr<PtyMaster> module;
    std::unique_ptr<frmMain> w;

    template <class T> T* get(const QString& name) const {
        T* child = w->findChild<T*>(name);
        if (!child) {
            qFatal("no control %s", qPrintable(name));
        }
        return child;
    }

    // The window on a pseudo-terminal whose master side stands for the line, open at 9600.
    void openOnLine() {
        if (w) {
            // Opened anew, so that a request still waiting for its answer holds up no other.
            get<QPushButton>("cmdClosePort")->click();
            get<QPushButton>("cmdOpenPort")->click();
            module->read(0);
            return;
        }
        module = std::make_unique<PtyMaster>();
        qputenv("TVK58_PORTS", ("1=" + module->path()).toLocal8Bit());
        w = std::make_unique<frmMain>();
        auto* combt = get<QComboBox>("Combt");
        combt->setCurrentIndex(combt->findText("9600"));
        get<QPushButton>("cmdOpenPort")->click();
    }

    // Clicks and returns what went on the line.
    QByteArray click(const QString& button) {
        messages.clear();
        get<QPushButton>(button)->click();
        return module->read(0);
    }

  private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetMessageHook([this](const MessageRecord& m) { messages << m; });
        QVERIFY(ports[0].ok() && ports[1].ok());
    }
    void init() { messages.clear(); }

    // The store is written as a file, so that it can hold what the window itself never writes:
    // other types in QSettings' own notation, a list, bytes that are no text. Each row has a store
    // of its own, so nothing of one row's file is cached for the next.
    void badSettingsLoadDefaults_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("speed");
        const auto config = [](const QByteArray& comPort, const QByteArray& baudrate) {
            return "[Config]\nComPort=" + comPort + "\nBaudrate=" + baudrate + "\n";
        };
        // clang-format off
        QTest::newRow("stored positions are read") << config("1", "5") << 1 << 5;
        QTest::newRow("letters") << config("abc", "abc") << 0 << 0;
        QTest::newRow("negative") << config("-5", "-5") << -1 << 0; // a position before the first: none
        QTest::newRow("beyond 32 bits") << config("99999999999", "99999999999") << 0 << 0;
        QTest::newRow("empty") << config("", "") << 0 << 0;
        QTest::newRow("past the lists") << config("2", "12") << -1 << 0;
        QTest::newRow("fraction") << config("1.5", "1e3") << 0 << 0;
        QTest::newRow("a rectangle") << config("@Rect(1 2 3 4)", "@Size(5 6)") << 0 << 0;
        QTest::newRow("a spoilt variant") << config("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x10garbage)", "@ByteArray(\\xff)") << 0 << 0;
        QTest::newRow("a list") << config("1, 2", "3, 4") << 0 << 0;
        QTest::newRow("bytes that are no text") << config("\xff\xfe\x01", "\x80\x80") << 0 << 0;
        static const char noise[] = "\x00\x01[[=\xff\n=\n[Config\nComPort";
        QTest::newRow("no section, only noise") << QByteArray(noise, sizeof noise - 1) << 0 << 0;
        // clang-format on
    }
    void badSettingsLoadDefaults() {
        QFETCH(QByteArray, file);
        QFETCH(int, port);
        QFETCH(int, speed);
        const QString app =
            "tvk58-store-" + QString::number(qHash(QString::fromLatin1(QTest::currentDataTag())));
        QCoreApplication::setApplicationName(app);
        const QString path =
            QSettings(QSettings::NativeFormat, QSettings::UserScope, app, app).fileName();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile store(path);
        QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(store.write(file), file.size());
        store.close();

        qputenv("TVK58_PORTS", ("1=" + ports[0].path() + ",2=" + ports[1].path()).toLocal8Bit());
        frmMain window;
        QCOMPARE(window.findChild<QComboBox*>("ComboPort")->count(), 2);
        QCOMPARE(window.findChild<QComboBox*>("ComboPort")->currentIndex(), port);
        QCOMPARE(window.findChild<QComboBox*>("Combt")->currentIndex(), speed);
        QCOMPARE(window.findChild<QComboBox*>("StopBit")->currentIndex(), 0);
        QCOMPARE(window.findChild<QComboBox*>("Parity")->currentIndex(), 0);
        QVERIFY(window.findChild<QPushButton*>("cmdOpenPort")->isEnabled());
        QVERIFY(!window.oComm().PortOpen());
        QVERIFY(messages.isEmpty());
        QFile::remove(path);
    }

    // Every set button whose value comes from a text box, with every bad text.
    void badValueTextIsRefused_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("reg");
        QTest::addColumn<bool>("takesZero");
        for (const auto& row : regs::kRegisters) {
            const ui::ControlRow& c = ui::ControlsOf(row);
            if (c.kind != ui::ControlKind::Text) {
                continue;
            }
            for (std::size_t which = 0; which < row.set.size(); ++which) {
                const regs::Encode encoding = row.set[which].encoding;
                if (encoding != regs::Encode::Tenths && encoding != regs::Encode::WholeNumber &&
                    encoding != regs::Encode::SignedWord) {
                    continue;
                }
                const bool takesZero =
                    !row.range.checked || (row.range.min <= 0 && row.range.max >= 0);
                for (const auto& [name, text] : badTexts()) {
                    QTest::addRow("%s %s", c.control.data(), qPrintable(name))
                        << fromView(c.control) << fromView(c.set[which].button) << text
                        << fromView(row.caption) << int(row.reg) << takesZero;
                }
            }
        }
    }
    void badValueTextIsRefused() {
        QFETCH(QString, control);
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(int, reg);
        QFETCH(bool, takesZero);
        openOnLine();
        QVERIFY(w->oComm().PortOpen());
        // Told the line does not echo, so that the write goes out at once, without the read that
        // would first learn it.
        w->SetEchoMode(EchoMode::Off);
        get<QLineEdit>("Slaveaddr")->setText("1");
        get<QLineEdit>(control)->setText(text);
        const QString monitor = w->MonitorText();
        const QByteArray line = click(button);
        if (isMinusZero(text) && takesZero) {
            QVERIFY(messages.isEmpty());
            const Bytes zero =
                AppendCRC({1, 6, std::uint8_t(reg >> 8), std::uint8_t(reg & 0xFF), 0, 0});
            QCOMPARE(bytesOf(line), zero);
            return;
        }
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.startsWith(caption + ": 请输入"), qPrintable(messages[0].text));
        QCOMPARE(messages[0].icon, QMessageBox::Information);
        QCOMPARE(line, QByteArray());
        QCOMPARE(w->MonitorText(), monitor);
        QCOMPARE(get<QLineEdit>(control)->text(), text);
    }

    // Slaveaddr with every bad text, under a read, a set and a fixed-value button.
    void badStationIsRefused_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        for (const char* button : {"Command8", "Command9", "Command38"}) {
            for (const auto& [name, text] : badTexts()) {
                QTest::addRow("%s %s", button, qPrintable(name)) << QString(button) << text;
            }
        }
    }
    void badStationIsRefused() {
        QFETCH(QString, button);
        QFETCH(QString, text);
        openOnLine();
        QVERIFY(w->oComm().PortOpen());
        get<QLineEdit>("tadjust")->setText("1"); // a value the set button takes
        get<QLineEdit>("Slaveaddr")->setText(text);
        const QString monitor = w->MonitorText();
        const QByteArray line = click(button);
        if (isMinusZero(text)) {
            // Station 0, the broadcast address.
            QVERIFY(messages.isEmpty());
            QVERIFY(!line.isEmpty());
            QCOMPARE(line.front(), '\0');
            QVERIFY(CheckCRC(bytesOf(line)));
            return;
        }
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, fromView(kStationMessage));
        QCOMPARE(line, QByteArray());
        QCOMPARE(w->MonitorText(), monitor);
        QCOMPARE(get<QLineEdit>("Slaveaddr")->text(), text);
    }

    // A fraction where a box names a station is refused, in the words of the box's refusal with
    // the step after them: rounded, it would be another module's address, 0.5 the broadcast.
    // Other boxes round it, half to the even neighbour, as they always have.
    void fractionsInTheWindow_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message"); // empty: sent
        QTest::addColumn<QByteArray>("sent"); // without its CRC
        const QString slaveaddr = "站地址应为0~255的整数，步长 1";
        const QString station = "站地址设置: 请输入0~255之间的整数，步长 1";
        // clang-format off
        QTest::newRow("Slaveaddr 0.5, read") << "Slaveaddr" << "0.5" << "Command8" << slaveaddr << QByteArray();
        QTest::newRow("Slaveaddr 2.5, set") << "Slaveaddr" << "2.5" << "Command9" << slaveaddr << QByteArray();
        QTest::newRow("Slaveaddr 254.6, restart") << "Slaveaddr" << "254.6" << "Command38" << slaveaddr << QByteArray();
        QTest::newRow("Slaveaddr a tenth by exponent") << "Slaveaddr" << "1e-1" << "Command8" << slaveaddr << QByteArray();
        QTest::newRow("Slaveaddr 5.0 is 5") << "Slaveaddr" << "5.0" << "Command8" << "" << QByteArray("05 03 00 00 00 01");
        QTest::newRow("fhGPRSaddr 0.5") << "fhGPRSaddr" << "0.5" << "Command21" << station << QByteArray();
        QTest::newRow("fhGPRSaddr 254.6") << "fhGPRSaddr" << "254.6" << "Command21" << station << QByteArray();
        QTest::newRow("fhGPRSaddr 7.0 is 7") << "fhGPRSaddr" << "7.0" << "Command21" << "" << QByteArray("01 06 00 01 00 07");
        QTest::newRow("DEAT 1.5 to even") << "DEAT" << "1.5" << "Command14" << "" << QByteArray("01 06 01 0C 00 02");
        QTest::newRow("PWM_DATA 1.5 to even") << "PWM_DATA" << "1.5" << "Command39" << "" << QByteArray("01 06 01 A4 00 02");
        QTest::newRow("tadjust -12.85 to even") << "tadjust" << "-12.85" << "Command9" << "" << QByteArray("01 06 00 04 FF 80");
        // clang-format on
    }
    void fractionsInTheWindow() {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QByteArray, sent);
        openOnLine();
        QVERIFY(w->oComm().PortOpen());
        get<QLineEdit>("Slaveaddr")->setText("1");
        get<QLineEdit>("tadjust")->setText("1"); // a value the set button takes
        get<QLineEdit>(control)->setText(text);
        const QString monitor = w->MonitorText();
        const QByteArray line = click(button);
        if (message.isEmpty()) {
            QVERIFY(messages.isEmpty());
            QCOMPARE(bytesOf(line), AppendCRC(*GetByteArrForHexString(sent.toStdString())));
            return;
        }
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, message);
        QCOMPARE(messages[0].icon, QMessageBox::Information);
        QCOMPARE(line, QByteArray());
        QCOMPARE(w->MonitorText(), monitor);
        QCOMPARE(get<QLineEdit>(control)->text(), text);
    }
};

QTEST_MAIN(TestBadInput)
#include "test_bad_input.moc"
