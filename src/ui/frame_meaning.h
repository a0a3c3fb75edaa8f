// What a frame on the line means in the module's own terms, for a monitor line's tool tip: each
// register of a read's answer by address, name and value, a write's register and value, an
// exception's code and meaning at the register asked for. The window's words over the codec's
// facts (the register table, the reply rules).
#pragma once

#include "codec.h"

#include <QCoreApplication>
#include <QString>

namespace tvk58 {

class FrameMeaning {
    Q_DECLARE_TR_FUNCTIONS(tvk58::FrameMeaning)
public:
    // One line per fact, "0x0001 站地址设置 = 7"; request: the frame that asked, or nullptr when
    // it is not known (an answer's registers are then counted from its own start only). Empty for
    // bytes that make no frame.
    static QString Of(const Bytes& frame, const Bytes* request = nullptr);
    // A request: "读 0x0000 起 1 个寄存器", "写 0x0004 = 3 (传感器温度校准…)".
    static QString OfRequest(const Bytes& request);

private:
    static QString registerLine(std::uint16_t reg, std::uint16_t word);
};

} // namespace tvk58
