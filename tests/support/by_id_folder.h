// A stand-in for /dev/serial/by-id: a temporary folder of links named as udev names adapters
// (maker, model, serial number), each to a pseudo-terminal the test holds.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace tvk58::test {

// udev's name for an FTDI adapter with the given serial number.
inline QString FtdiName(const QString& serial) {
    return "usb-FTDI_FT232R_USB_UART_" + serial + "-if00-port0";
}

class ByIdFolder {
  public:
    bool ok() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    std::string folder() const { return m_dir.path().toStdString(); }
    // Links name to target; the link's path, or empty when it could not be made.
    QString link(const QString& name, const QString& target) {
        const QString at = m_dir.filePath(name);
        return QFile::link(target, at) ? at : QString();
    }

  private:
    QTemporaryDir m_dir;
};

} // namespace tvk58::test
