// tvk58: the configuration and test tool for the TVK58 temperature-transmitter module.
#include "demo.h"
#include "fonts.h"
#include "frm_main.h"
#include "message_box.h"
#include "module1.h"
#include "qt_serial_layer.h"
#include "qt_texts.h"
#include "tvk58_version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// The options, their descriptions in the language installed when they are made.
struct Options {
    QCommandLineOption demo{
        "demo", QCoreApplication::translate("tvk58::main", "启动模拟模块, 并把它列为一个串口。")};
    QCommandLineOption advanced{
        "advanced", QCoreApplication::translate(
                        "tvk58::main", "显示隐藏的功能: DE 和 PWM 设置, 以及自动查找按钮。")};
    QCommandLineOption lang{
        "lang",
        QCoreApplication::translate("tvk58::main",
                                    "窗口的语言: zh (中文) 或 en (英文); 默认随区域设置。"),
        "zh|en"};
};

void describe(QCommandLineParser& parser, const Options& options) {
    parser.setApplicationDescription(
        QCoreApplication::translate("tvk58::main", "TVK58 温度变送器模块的配置和测试工具"));
    // -platform, -display and the other options of Qt's display are words after one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(options.demo);
    parser.addOption(options.advanced);
    parser.addOption(options.lang);
}

// The options QGuiApplication and QApplication take for themselves (and remove before the
// program sees them): no usage error, they are the display's.
bool DisplayOption(const QString& name) {
    static const QStringList kNames{"platform",
                                    "platformpluginpath",
                                    "platformtheme",
                                    "plugin",
                                    "qwindowgeometry",
                                    "qwindowicon",
                                    "qwindowtitle",
                                    "reverse",
                                    "session",
                                    "display",
                                    "name",
                                    "geometry",
                                    "style",
                                    "stylesheet",
                                    "widgetcount",
                                    "title",
                                    "visual",
                                    "dograb",
                                    "nograb",
                                    "sync"};
    return kNames.contains(name);
}

void fail(const QString& text) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(text));
}

// What the command line settled before the display: the window's language and its options.
struct Settled {
    tvk58::Language language{};
    bool demo = false;
    bool advanced = false;
};

// The command line is settled before a display is needed, so that --help, --version, an
// unknown option or language answer on a console (exit 0, or 1 for a usage error), in the
// user's language. --help-all lists the display's options too, so it needs the display.
// The exit code when the program ends here; nothing when the window is to start.
std::optional<int> settle(int& argc, char* argv[], Settled& settled) {
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(tvk58::kVersion));
    QCommandLineParser probe;
    const Options plain;
    describe(probe, plain);
    probe.parse(QCoreApplication::arguments());
    const std::optional<tvk58::Language> language = tvk58::ChosenLanguage(probe.value(plain.lang));
    // An unknown --lang is refused in the language that would be chosen without it.
    const tvk58::Language said = language.value_or(*tvk58::ChosenLanguage({}));
    tvk58::InstallWindowTexts(said);
    tvk58::InstallQtTexts(said);
    if (!language) {
        fail(QCoreApplication::translate("tvk58::main", "--lang 只能是 zh 或 en, 不是 \"%1\"")
                 .arg(probe.value(plain.lang)));
        return 1;
    }
    QCommandLineParser parser;
    const Options options;
    describe(parser, options);
    const bool parsed = parser.parse(QCoreApplication::arguments());
    const QStringList unknown = parser.unknownOptionNames();
    if (!parsed && !std::all_of(unknown.begin(), unknown.end(), DisplayOption)) {
        fail(parser.errorText());
        return 1;
    }
    if (parser.isSet("help-all") && !parser.isSet("help")) {
        // below, with the display's application
    } else if (parser.isSet("help")) {
        parser.showHelp(0); // prints and ends the program
    } else if (parser.isSet("version")) {
        parser.showVersion();
    }
    settled.language = *language;
    settled.demo = parser.isSet(options.demo);
    settled.advanced = parser.isSet(options.advanced);
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    Settled settled;
    if (const std::optional<int> exit = settle(argc, argv, settled)) {
        return *exit;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(tvk58::kVersion));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tvk58-128.png")));
    tvk58::InstallFontSubstitutions();
    tvk58::InstallWindowTexts(settled.language);
    tvk58::InstallQtTexts(settled.language);
    {
        QCommandLineParser parser;
        const Options options;
        describe(parser, options);
        parser.process(app); // --help-all
    }

    auto layer = std::make_shared<tvk58::QtSerialLayer>();
    tvk58::DemoModule demoModule;
    if (settled.demo) {
        QString error;
        if (tvk58::StartDemo(demoModule, layer->Map(), &error) == 0) {
            tvk58::ShowMessage(nullptr, error, QMessageBox::Warning);
        }
    }

    tvk58::Main([layer, advanced = settled.advanced]() -> QWidget* {
        auto* w = new tvk58::frmMain(layer);
        if (advanced) {
            w->SetAdvanced(true);
        }
        return w;
    });
    return QApplication::exec();
}
