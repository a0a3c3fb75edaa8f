// The main window: port panel, register frames, command pipeline and monitor.
#pragma once

#include "sio.h"

#include <QWidget>

#include <memory>

namespace tvk58 {

class frmMain : public QWidget {
    Q_OBJECT
public:
    // With no layer given, the window opens ports through QSerialPort and the environment's map.
    explicit frmMain(std::shared_ptr<ISerialLayer> layer = nullptr, QWidget* parent = nullptr);
    ~frmMain() override;
};

} // namespace tvk58
