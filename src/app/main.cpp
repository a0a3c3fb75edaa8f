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

#include <cstdio>

namespace {

const QCommandLineOption kDemoOption("demo", "Start a simulated module and list it as a port.");
const QCommandLineOption kAdvancedOption(
    "advanced", "Show the hidden functions: the DE and PWM frames and the auto-find button.");
const QCommandLineOption
    kLangOption("lang", "The window's language: zh (Chinese, the default) or en (English).",
                "zh|en");

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription("TVK58 temperature-transmitter module configuration and test tool");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(kDemoOption);
    parser.addOption(kAdvancedOption);
    parser.addOption(kLangOption);
}

} // namespace

int main(int argc, char* argv[]) {
    // --help and --version answer without a display (--help-all lists the display options too,
    // so it needs the display's application), so they work on a console and in packaging.
    {
        QStringList raw;
        for (int i = 0; i < argc; ++i) {
            raw << QString::fromLocal8Bit(argv[i]);
        }
        QCommandLineParser probe;
        describe(probe);
        probe.parse(raw);
        if (probe.isSet("help") || probe.isSet("version")) {
            QCoreApplication core(argc, argv);
            QCoreApplication::setApplicationVersion(QString::fromLatin1(tvk58::kVersion));
            QCommandLineParser parser;
            describe(parser);
            parser.process(core); // prints and ends the program
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(tvk58::kVersion));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tvk58-128.png")));
    tvk58::InstallFontSubstitutions();

    QCommandLineParser parser;
    describe(parser);
    parser.process(app);
    const auto language = tvk58::ChosenLanguage(parser.value(kLangOption));
    if (!language) {
        std::fprintf(stderr, "%s: --lang takes zh or en, not \"%s\"\n",
                     qPrintable(QCoreApplication::applicationName()),
                     qPrintable(parser.value(kLangOption)));
        return 1;
    }
    tvk58::InstallWindowTexts(*language);
    tvk58::InstallQtTexts(*language);

    auto layer = std::make_shared<tvk58::QtSerialLayer>();
    tvk58::DemoModule demo;
    if (parser.isSet(kDemoOption)) {
        QString error;
        if (tvk58::StartDemo(demo, layer->Map(), &error) == 0) {
            tvk58::ShowMessage(nullptr, error, QMessageBox::Warning);
        }
    }

    const bool advanced = parser.isSet(kAdvancedOption);
    tvk58::Main([layer, advanced]() -> QWidget* {
        auto* w = new tvk58::frmMain(layer);
        if (advanced) {
            w->SetAdvanced(true);
        }
        return w;
    });
    return QApplication::exec();
}
