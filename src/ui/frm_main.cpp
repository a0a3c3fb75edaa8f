#include "frm_main.h"

#include "qt_serial_layer.h"

namespace tvk58 {

frmMain::frmMain(std::shared_ptr<ISerialLayer> layer, QWidget* parent) : QWidget(parent) {
    setObjectName("frmMain");
    if (!layer) {
        layer = std::make_shared<QtSerialLayer>();
    }
    (void)layer;
}

frmMain::~frmMain() = default;

} // namespace tvk58
