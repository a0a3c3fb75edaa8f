#include "module1.h"

#include "frm_splash.h"

#include <QApplication>
#include <QPointer>

namespace tvk58 {

bool SplashActive = false;

void Main(std::function<QWidget*()> makeMain) {
    SplashActive = true;
    auto shown = std::make_shared<QPointer<QWidget>>();
    auto* splash = new frmSplash([makeMain = std::move(makeMain), shown] {
        QWidget* main = makeMain();
        main->setAttribute(Qt::WA_DeleteOnClose);
        *shown = main;
        main->show();
    });
    splash->setAttribute(Qt::WA_DeleteOnClose);
    // A splash is not a window the desktop counts: when it closes before the hand-over, nothing is
    // left and the program ends here.
    QObject::connect(splash, &QObject::destroyed, qApp, [shown] {
        if (shown->isNull()) {
            QCoreApplication::quit();
        }
    });
    splash->show();
    splash->activateWindow();
}

} // namespace tvk58
