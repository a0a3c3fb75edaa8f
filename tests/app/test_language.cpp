// The window in English: chosen by --lang or the stored Language, it brings the window's English
// and Qt's own; every caption, label, button and check text of the main, splash, diagnostics and
// trend windows fits its control on the offscreen platform, message boxes speak English (their
// buttons too), and the codec's texts are said in English where the window shows them. The three
// programs of the package choose their language by the locale unless --lang chooses.
#include "diagnostics.h"
#include "fonts.h"
#include "frm_diagnostics.h"
#include "frm_main.h"
#include "frm_scan.h"
#include "profile_tool.h"
#include "frm_options.h"
#include "frm_registers.h"
#include "frm_splash.h"
#include "frm_trend.h"
#include "message_box.h"
#include "qt_serial_layer.h"
#include "qt_texts.h"
#include "settings.h"
#include "user_text.h"
#include "values.h"

#include <QAbstractButton>
#include <QMap>

#include <functional>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QTranslator>

using namespace tvk58;

namespace {

QString withoutMnemonic(QString text) {
    return text.remove(QRegularExpression("&(?!&)"));
}

// Each text of root's visible controls that is wider than the room its control gives it.
QStringList cutTexts(const QWidget* root) {
    QStringList cut;
    const auto check = [&cut](const QWidget* w, const QString& text, int room) {
        const int need = w->fontMetrics().horizontalAdvance(withoutMnemonic(text));
        if (!text.isEmpty() && need > room) {
            cut << QString("%1 \"%2\": %3 px in %4").arg(w->objectName(), text).arg(need).arg(room);
        }
    };
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) {
            continue;
        }
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            const bool box = qobject_cast<const QCheckBox*>(b);
            const QRect room = b->style()->subElementRect(
                box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &opt, b);
            check(b, b->text(), room.width());
        } else if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->wordWrap()) {
            check(l, l->text(), l->contentsRect().width() - 2 * l->margin());
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            // The title starts a margin in from the left edge and keeps the same margin on the
            // right.
            QStyleOptionGroupBox opt;
            opt.initFrom(g);
            opt.text = g->title();
            opt.textAlignment = g->alignment();
            opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect label =
                g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
            check(g, g->title(), g->width() - 2 * label.left());
        } else if (const auto* c = qobject_cast<const QComboBox*>(w);
                   c && c->isEditable() && c->currentIndex() < 0) {
            // Only the prompt of an editable list is the window's text; its entries are the
            // module's.
            check(c, c->currentText(), c->lineEdit()->contentsRect().width() - 4);
        } else if (const auto* h = qobject_cast<const QHeaderView*>(w)) {
            const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            for (int i = 0; i < h->count(); ++i) {
                check(h, h->model()->headerData(i, h->orientation()).toString(),
                      h->sectionSize(i) - 2 * margin);
            }
        }
    }
    return cut;
}

// A program run to its end under LANG=locale, with no display and no other locale variable.
struct ProgramRun {
    int code = -1;
    QString out;
    QString err;
};
ProgramRun runWithout(const QString& program, const QByteArray& locale, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES"}) {
        env.remove(name);
    }
    env.insert("LANG", QString::fromLatin1(locale));
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun run;
    if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit) {
        run.code = p.exitCode();
    }
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// The windows the main window opens for field work, each opened and returned.
const QMap<QString, std::function<QWidget*(frmMain&)>>& ToolWindows() {
    static const QMap<QString, std::function<QWidget*(frmMain&)>> windows = {
        {"options", [](frmMain& w) -> QWidget* { w.ShowOptions(); return w.OptionsWindow(); }},
        {"registers", [](frmMain& w) -> QWidget* { w.ShowRegisters(); return w.RegistersWindow(); }},
        {"scan", [](frmMain& w) -> QWidget* { w.ShowScan(); return w.ScanWindow(); }},
        {"profile", [](frmMain& w) -> QWidget* {
             auto* dialog = new frmProfile({{cli::SettingFields().front(), "K", "J", true}}, &w);
             dialog->show();
             return dialog;
         }},
    };
    return windows;
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

    QList<MessageRecord> messages;
    Diagnostics model;

    std::unique_ptr<frmMain> window() {
        return std::make_unique<frmMain>(std::make_shared<QtSerialLayer>(PortMap{}));
    }
    // The texts a form the window shows would cut, the form built and shown.
    QStringList cutInForm(const QString& form) {
        std::unique_ptr<frmMain> main;
        std::unique_ptr<QWidget> own;
        QWidget* root = nullptr;
        if (form == "main" || form == "advanced" || form == "trend" || ToolWindows().contains(form)) {
            main = window();
            main->SetAdvanced(form == "advanced");
            if (form == "trend") {
                main->ShowTrend();
            }
            root = form == "trend" ? static_cast<QWidget*>(main->TrendWindow()) : main.get();
            if (ToolWindows().contains(form)) {
                root = ToolWindows()[form](*main);
            }
        } else {
            own = form == "splash" ? std::unique_ptr<QWidget>(new frmSplash({}))
                                   : std::unique_ptr<QWidget>(new frmDiagnostics(model));
            root = own.get();
        }
        root->show();
        if (!QTest::qWaitForWindowExposed(root)) {
            return {"not shown"};
        }
        return cutTexts(root);
    }

private slots:
    void initTestCase() {
        InstallFontSubstitutions();
        SetMessageHook([this](const MessageRecord& m) { messages << m; });
    }

    // --lang first, then Language under [Config]; an unknown stored name is no choice, an unknown
    // asked one is refused.
    void languageChosen_data() {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("stored"); // "-": no stored value
        QTest::addColumn<int>("chosen");     // -1: refused
        QTest::addColumn<QByteArray>("lang"); // LANG, LC_ALL and LC_MESSAGES unset
        const int zh = int(Language::Chinese), en = int(Language::English);
        const QByteArray chinese = "zh_CN.UTF-8";
        QTest::newRow("nothing chosen, zh_CN") << QString() << "-" << zh << chinese;
        QTest::newRow("nothing chosen, en_US") << QString() << "-" << en << QByteArray("en_US.UTF-8");
        QTest::newRow("nothing chosen, C") << QString() << "-" << en << QByteArray("C.UTF-8");
        QTest::newRow("stored en") << QString() << "en" << en << chinese;
        QTest::newRow("stored zh, C") << QString() << "zh" << zh << QByteArray("C.UTF-8");
        QTest::newRow("stored nonsense") << QString() << "fr" << zh << chinese;
        QTest::newRow("asked en over stored zh") << "en" << "zh" << en << chinese;
        QTest::newRow("asked zh over stored en") << "zh" << "en" << zh << QByteArray("en_US.UTF-8");
        QTest::newRow("asked zh, en_US") << "zh" << "-" << zh << QByteArray("en_US.UTF-8");
        QTest::newRow("asked nonsense") << "fr" << "en" << -1 << chinese;
    }
    void languageChosen() {
        QFETCH(QString, asked);
        QFETCH(QString, stored);
        QFETCH(int, chosen);
        QFETCH(QByteArray, lang);
        const QByteArray before = qgetenv("LANG");
        qputenv("LANG", lang);
        SaveSetting("Config", "Language", stored == "-" ? QString() : stored);
        const auto language = ChosenLanguage(asked);
        qputenv("LANG", before);
        QCOMPARE(language ? int(*language) : -1, chosen);
    }

    // Before the program's own installing below, each language in turn: the English translation
    // loaded for its rows and taken away after them, so the Chinese rows see the designed texts.
    void textsFitTheirControls_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("english");
        for (const bool english : {false, true}) {
            const char* language = english ? "en" : "zh";
            for (const char* form : {"main", "advanced", "splash", "diagnostics", "trend"}) {
                QTest::addRow("%s %s", language, form) << form << english;
            }
            for (const QString& form : ToolWindows().keys()) {
                QTest::addRow("%s %s", language, qPrintable(form)) << form << english;
            }
        }
    }
    void textsFitTheirControls() {
        QFETCH(QString, form);
        QFETCH(bool, english);
        QTranslator translation;
        if (english) {
            QVERIFY(translation.load("tvk58_en", ":/i18n"));
            QCoreApplication::installTranslator(&translation);
        }
        const QStringList cut = cutInForm(form);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // From here on the test speaks English, as the program does after Language=en.
    void storedEnglishInstallsBothTranslations() {
        SaveSetting("Config", "Language", "en");
        const auto language = ChosenLanguage({});
        QVERIFY(language && *language == Language::English);
        QVERIFY(InstallWindowTexts(*language));
        QVERIFY(InstallQtTexts(*language));
        messages.clear();
        const auto w = window();
        QCOMPARE(w->findChild<QLabel*>("Label5")->text(), QString("TVK58 Configuration Tool"));
        QCOMPARE(w->findChild<QPushButton*>("Command8")->text(), QString("Read"));
        // One Chinese word, two meanings: the port opens, the automatic frames switch on.
        QCOMPARE(w->findChild<QPushButton*>("cmdOpenPort")->text(), QString("Open"));
        QCOMPARE(w->findChild<QPushButton*>("Command19")->text(), QString("On"));
        QCOMPARE(w->findChild<QGroupBox*>("Frame6")->title(),
                 QString("Sensor calibration (-12.8-12.7)"));
        QCOMPARE(w->findChild<QLineEdit*>("tadjust")->toolTip(), QString("Temperature correction"));
        // No port on this machine: the box at load says so in English.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QString("Warning"));
        QVERIFY2(messages[0].text.startsWith("No serial port found!"),
                 qPrintable(messages[0].text));
        QVERIFY(w->MonitorText().startsWith("This tool does not support 43000 bit/s\r\n"));
    }

    // What a click the window refuses tells the user, and the title of the box.
    void refusalsInEnglish_data() {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("said");
        const QString none;
        QTest::newRow("station out of range") << "300" << none << none << "Command8"
            << "The station address is a whole number from 0 to 255";
        QTest::newRow("station between steps") << "2.5" << none << none << "Command8"
            << "The station address is a whole number from 0 to 255, in steps of 1";
        QTest::newRow("calibration out of range") << "1" << "tadjust" << "20" << "Command9"
            << "Sensor calibration (-12.8-12.7): enter a number from -12.8 to 12.7";
        QTest::newRow("station register out of range") << "1" << "fhGPRSaddr" << "256" << "Command21"
            << "Station address: enter a whole number from 0 to 255";
        QTest::newRow("nothing selected") << "1" << none << none << "Command34" << "Select an entry first\r\n";
        QTest::newRow("port closed") << "1" << none << none << "Command8" << "Serial port not open!";
    }
    void refusalsInEnglish() {
        QFETCH(QString, station);
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, button);
        QFETCH(QString, said);
        const auto w = window();
        w->findChild<QLineEdit*>("Slaveaddr")->setText(station);
        if (!control.isEmpty()) {
            w->findChild<QLineEdit*>(control)->setText(value);
        }
        messages.clear();
        QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, said);
        QCOMPARE(messages[0].title, QString("TVK58 Configuration Tool"));
    }

    // A box as the user gets it, with Qt's own button, and the monitor's standard menu.
    void qtTextsInEnglish() {
        SetMessageHook({});
        QString title, text;
        QStringList buttons;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            for (const QAbstractButton* b : box->buttons()) {
                buttons << b->text();
            }
            box->accept();
        });
        ShowMessage(nullptr, TranslatedText(kStationMessage), QMessageBox::Information);
        SetMessageHook([this](const MessageRecord& m) { messages << m; });
        QCOMPARE(title, QString("TVK58 Configuration Tool"));
        QCOMPARE(text, QString("The station address is a whole number from 0 to 255"));
        QCOMPARE(buttons, QStringList{"OK"});

        QPlainTextEdit edit("text");
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList entries;
        for (const QAction* a : menu->actions()) {
            entries << a->text().section('\t', 0, 0);
        }
        QVERIFY2(entries.contains("&Copy") && entries.contains("Select All"),
                 qPrintable(entries.join(" | ")));
    }

    // The monitor's and the diagnostics window's exception line: composed in Chinese by the codec
    // (the command line's words), said in English by the window.
    void exceptionLineInEnglish_data() {
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("defined code")
            << 0x83 << 0x02 << "异常响应: 功能码 83, 异常码 02 (非法数据地址)"
            << "Exception: function 83, code 02 (illegal data address)";
        QTest::newRow("undefined code")
            << 0x86 << 0x0B << "异常响应: 功能码 86, 异常码 0B (未定义的异常码)"
            << "Exception: function 86, code 0B (undefined)";
    }
    void exceptionLineInEnglish() {
        QFETCH(int, function);
        QFETCH(int, code);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        const UserText line = ExceptionText({std::uint8_t(function), std::uint8_t(code)});
        QCOMPARE(QString::fromStdString(Compose(line)), chinese);
        QCOMPARE(Translated(line), english);
    }

    // The diagnostics window's count of exceptions names each code's meaning in English too.
    void exceptionCountInEnglish() {
        const auto language = LanguageNamed("en");
        QVERIFY(InstallWindowTexts(*language));
        Diagnostics counted;
        counted.Sent(AppendCRC({1, 0x03, 0x00, 0x22, 0x00, 0x01}), 0);
        counted.Saw({LineEvent::Kind::Exception, AppendCRC({1, 0x83, 0x02}), {}}, 25);
        frmDiagnostics d(counted);
        d.show();
        d.Refresh();
        auto* shown = d.findChild<QLabel*>("exceptions");
        QVERIFY(shown);
        QCOMPARE(shown->text(), QString("1 (02 illegal data address: 1)"));
    }

    // Each program of the package speaks the locale's language (zh_* Chinese, anything else
    // English) unless --lang chooses: in its help, and in a usage error, exit 1, which the window
    // gives before it needs a display (none is given here).
    void programsFollowTheLocale_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("lang"); // empty: not given
        QTest::addColumn<bool>("chinese");
        for (const char* program : {TVK58_GUI, TVK58_CLI, TVK58_SIM}) {
            for (const QByteArray locale : {"en_US.UTF-8", "zh_CN.UTF-8", "C.UTF-8"}) {
                for (const QString lang : {"", "zh", "en"}) {
                    const bool chinese = lang.isEmpty() ? locale.startsWith("zh") : lang == "zh";
                    QTest::addRow("%s %s --lang %s", qPrintable(QFileInfo(program).fileName()),
                                  locale.constData(), lang.isEmpty() ? "-" : qPrintable(lang))
                        << QString(program) << locale << lang << chinese;
                }
            }
        }
    }
    void programsFollowTheLocale() {
        QFETCH(QString, program);
        QFETCH(QByteArray, locale);
        QFETCH(QString, lang);
        QFETCH(bool, chinese);
        const QStringList langArgs = lang.isEmpty() ? QStringList{} : QStringList{"--lang", lang};

        const ProgramRun help = runWithout(program, locale, QStringList{"--help"} + langArgs);
        QCOMPARE(help.code, 0);
        QVERIFY2(chinese ? help.out.startsWith("用法")
                         : help.out.startsWith("usage:", Qt::CaseInsensitive),
                 qPrintable(help.out.left(80)));

        const ProgramRun bogus = runWithout(program, locale, langArgs + QStringList{"--bogus"});
        QCOMPARE(bogus.code, 1);
        QVERIFY(bogus.out.isEmpty());
        QVERIFY2(bogus.err.contains(chinese ? "未知选项" : "nknown option"), qPrintable(bogus.err));
    }

    // Each program refuses a language it does not have, before any window.
    void programsRefuseAnUnknownLanguage_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("said");
        QTest::newRow("tvk58") << TVK58_GUI << "--lang takes zh or en, not \"fr\"";
        QTest::newRow("tvk58-cli") << TVK58_CLI << "--lang must be zh or en: fr";
        QTest::newRow("tvk58-sim") << TVK58_SIM << "--lang takes zh or en, not \"fr\"";
    }
    void programsRefuseAnUnknownLanguage() {
        QFETCH(QString, program);
        QFETCH(QString, said);
        const ProgramRun run = runWithout(program, "en_US.UTF-8", {"--lang", "fr"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
    }
};

QTEST_MAIN(TestLanguage)
#include "test_language.moc"
