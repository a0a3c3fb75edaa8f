// The register frames' buttons and the reply handlers, all driven by the register table.
#include "frm_main.h"

namespace tvk58 {

void frmMain::ReadClick(const regs::RegisterRow& row) { (void)row; }
void frmMain::SetClick(const regs::RegisterRow& row, const regs::SetButton& button) {
    (void)row;
    (void)button;
}
void frmMain::HandleReply(const regs::RegisterRow& row) { (void)row; }

} // namespace tvk58
