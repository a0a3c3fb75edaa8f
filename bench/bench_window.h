// The window for a benchmark on a real event loop: on its own clock (the bench runs in real time),
// its COM1 the given device, opened at 9600 for station 1.
#pragma once

#include "frm_main.h"
#include "qt_serial_layer.h"
#include "window_controls.h"

#include <QTest>

#include <memory>

namespace tvk58::bench {

inline std::unique_ptr<frmMain> OpenedAt9600(const QString& device) {
    PortMap map;
    map.Set(1, device.toStdString());
    auto w = std::make_unique<frmMain>(std::make_shared<QtSerialLayer>(map));
    auto* speed = test::ControlOf<QComboBox>(*w, "Combt");
    speed->setCurrentIndex(speed->findText("9600"));
    test::ControlOf<QLineEdit>(*w, "Slaveaddr")->setText("1");
    QTest::mouseClick(test::ControlOf<QPushButton>(*w, "cmdOpenPort"), Qt::LeftButton);
    return w;
}

} // namespace tvk58::bench
