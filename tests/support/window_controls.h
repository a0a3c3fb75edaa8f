// The main window on a device of the test's, its controls by their object names, and what a value
// control shows, as one text a test can compare.
#pragma once

#include "frm_main.h"
#include "lamp.h"
#include "qt_serial_layer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

namespace tvk58::test {

template <class T> T* ControlOf(const QWidget& window, const QString& name) {
    T* c = window.findChild<T*>(name);
    if (!c) {
        qFatal("no control %s", qPrintable(name));
    }
    return c;
}

// A text box its text, a list its selected entry ("" for none), the lamp its colour.
inline QString ShownIn(const QWidget& window, const QString& control) {
    QWidget* c = window.findChild<QWidget*>(control);
    if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        return edit->text();
    }
    if (auto* list = qobject_cast<QComboBox*>(c)) {
        return list->currentIndex() < 0 ? QString() : list->currentText();
    }
    if (auto* lamp = qobject_cast<Lamp*>(c)) {
        return lamp->fillColor().name();
    }
    qFatal("no value control %s", qPrintable(control));
}

// The line and station a window is set to before its port opens: the speed's text, the stop bits'
// position in their list, the station's text.
struct WindowLine {
    QString speed = "9600";
    int stopBits = 0;
    QString station = "1";
};

// A window whose COM1 is the device, on the test's clock, set to the line; its port not yet open.
inline std::unique_ptr<frmMain> WindowOn(const QString& device, std::shared_ptr<QtSerialLayer>& layer,
                                         std::uint32_t& now, const WindowLine& line = {}) {
    PortMap map;
    map.Set(1, device.toStdString());
    layer = std::make_shared<QtSerialLayer>(map);
    auto w = std::make_unique<frmMain>(layer, [&now] { return now; });
    auto* speed = ControlOf<QComboBox>(*w, "Combt");
    speed->setCurrentIndex(speed->findText(line.speed));
    ControlOf<QComboBox>(*w, "StopBit")->setCurrentIndex(line.stopBits);
    ControlOf<QLineEdit>(*w, "Slaveaddr")->setText(line.station);
    return w;
}

// The same window with its port opened by a click on cmdOpenPort, unless open is false.
inline std::unique_ptr<frmMain> OpenedWindowOn(const QString& device, std::shared_ptr<QtSerialLayer>& layer,
                                               std::uint32_t& now, const WindowLine& line = {}, bool open = true) {
    auto w = WindowOn(device, layer, now, line);
    if (open) {
        QTest::mouseClick(ControlOf<QPushButton>(*w, "cmdOpenPort"), Qt::LeftButton);
    }
    return w;
}

} // namespace tvk58::test
