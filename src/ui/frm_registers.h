// The raw register tool 寄存器读写: read a run of registers from an address into a table (hex,
// unsigned, signed, tenths and the register's name where the map knows it), write one register,
// and send any frame typed as hex, with its CRC appended or as typed. Everything goes through
// the main window's one request queue, so echo, late answers and the reply window apply, and
// every frame shows in the monitor as any other.
#pragma once

#include "line_exchange.h"
#include "request_queue.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tvk58 {

class frmMain;

class frmRegisters : public QWidget {
    Q_OBJECT
public:
    explicit frmRegisters(frmMain& main, QWidget* parent = nullptr);
    QTableWidget* Table() const { return m_table; }
    // What the last request came to, in a word: "已读取 4 个寄存器", "应答超时", an exception.
    QString Status() const;

private slots:
    void cmdRead_Click();
    void cmdWrite_Click();
    void cmdSend_Click();
    void main_LineShown(const tvk58::Request& request, const tvk58::LineEvent& event);

private:
    // The constructor's steps: the read box (address, count, the table), the write box, the
    // frame box, and the buttons wired.
    QGroupBox* makeRead();
    QGroupBox* makeWrite();
    QGroupBox* makeFrame();
    void wire();
    void refuse(const QString& text);
    void fill(const Request& request, const Bytes& answer);

    frmMain& m_main;
    QLineEdit* m_address = nullptr;
    QSpinBox* m_count = nullptr;
    QPushButton* m_cmdRead = nullptr;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_writeAddress = nullptr;
    QLineEdit* m_writeValue = nullptr;
    QPushButton* m_cmdWrite = nullptr;
    QLineEdit* m_frame = nullptr;
    QCheckBox* m_asTyped = nullptr;
    QPushButton* m_cmdSend = nullptr;
    QLabel* m_status = nullptr;
    // The asked registers' place: the first address and how many, inside the request's answer.
    std::uint16_t m_first = 0;
    std::uint16_t m_asked = 0;
    Bytes m_readFrame; // the tool's latest read, whose answer fills the table
};

} // namespace tvk58
