// The main window on a real device as COM1, timed by the test's clock, at 9600 8N1 and talking
// to station 1, its port opened as the user opens it.
#pragma once

#include "frm_main.h"
#include "qt_serial_layer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace tvk58::test {

constexpr int kWindowPort = 1;

inline std::unique_ptr<frmMain> WindowOnDevice(const QString& device, const std::uint32_t& now,
                                               std::shared_ptr<QtSerialLayer>& layer,
                                               bool open = true) {
    PortMap map;
    map.Set(kWindowPort, device.toStdString());
    layer = std::make_shared<QtSerialLayer>(map);
    auto w = std::make_unique<frmMain>(layer, [&now] { return now; });
    auto* speed = w->findChild<QComboBox*>("Combt");
    speed->setCurrentIndex(speed->findText("9600"));
    w->findChild<QLineEdit*>("Slaveaddr")->setText("1");
    if (open) {
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOpenPort"), Qt::LeftButton);
    }
    return w;
}

} // namespace tvk58::test
