// tvk58: the configuration and test tool for the TVK58 temperature-transmitter module.
#include "demo.h"
#include "fonts.h"
#include "frm_main.h"
#include "message_box.h"
#include "module1.h"
#include "qt_serial_layer.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationVersion("1.1");
    tvk58::InstallFontSubstitutions();

    QCommandLineParser parser;
    parser.setApplicationDescription("TVK58 temperature-transmitter module configuration and test tool");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demoOption("demo", "Start a simulated module and list it as a port.");
    parser.addOption(demoOption);
    parser.process(app);

    auto layer = std::make_shared<tvk58::QtSerialLayer>();
    tvk58::DemoModule demo;
    if (parser.isSet(demoOption)) {
        QString error;
        if (tvk58::StartDemo(demo, layer->Map(), &error) == 0) {
            tvk58::ShowMessage(nullptr, error, QMessageBox::Warning);
        }
    }

    tvk58::Main([layer]() -> QWidget* { return new tvk58::frmMain(layer); });
    return QApplication::exec();
}
