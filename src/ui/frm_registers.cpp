/*
 * Turns typed addresses, values and hex text into requests for the main window, and shows what
 * came of them. Each click handler checks its input first, then builds a Request marked
 * RequestSource::Raw and hands it over; nothing waits for the answer there. The outcome comes back
 * later through the main window's LineShown signal, where main_LineShown picks out the Raw
 * requests and either fills the table or sets the status line. A read and its answer are tied
 * together by m_first, m_asked and m_readFrame, which have to be set before the request is sent.
 */
#include "frm_registers.h"

#include "frm_main.h"
#include "message_box.h"
#include "raw_text.h"
#include "register_table.h"
#include "user_text.h"
#include "values.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tvk58 {

namespace {
constexpr int kMaxRead = 125; // registers in one read, as Modbus allows
// The prefix is added here for the address column only; the value column shows the bare digits
// from the same formatter.
QString hex4(std::uint16_t v) { return QStringLiteral("0x") + QString::fromStdString(raw::TextsOf(v).hex); }
} // namespace

frmRegisters::frmRegisters(frmMain& main, QWidget* parent) : QWidget(parent, Qt::Window), m_main(main) {
    setObjectName("frmRegisters");
    setWindowTitle(tr("寄存器读写"));
    // makeRead has to come before makeWrite, which copies the tooltip of the address field, and
    // wire has to come last, since it connects the buttons that the three steps create.
    QGroupBox* read = makeRead();
    QGroupBox* write = makeWrite();
    QGroupBox* frame = makeFrame();
    m_status = new QLabel(this);
    m_status->setObjectName("lblStatus");
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives all spare height to the box with the table.
    layout->addWidget(read, 1);
    layout->addWidget(write);
    layout->addWidget(frame);
    layout->addWidget(m_status);
    resize(640, 480);
    wire();
}

QGroupBox* frmRegisters::makeRead() {
    auto* read = new QGroupBox(tr("读寄存器"), this);
    m_address = new QLineEdit(QStringLiteral("0"), read);
    m_address->setObjectName("txtAddress");
    m_address->setToolTip(tr("十进制, 或 0x 开头的十六进制"));
    m_count = new QSpinBox(read);
    m_count->setObjectName("txtCount");
    // The spin box holds the count within 1 to 125, so cmdRead_Click does not check it again. 125
    // registers make 250 data bytes, which still fits the one-byte length in the answer.
    m_count->setRange(1, kMaxRead);
    m_cmdRead = new QPushButton(tr("读取"), read);
    m_cmdRead->setObjectName("cmdRead");
    auto* readRow = new QHBoxLayout;
    readRow->addWidget(new QLabel(tr("起始地址"), read));
    readRow->addWidget(m_address);
    readRow->addWidget(new QLabel(tr("数量"), read));
    readRow->addWidget(m_count);
    readRow->addWidget(m_cmdRead);
    m_table = new QTableWidget(0, 6, read);
    m_table->setObjectName("tblRegisters");
    m_table->setHorizontalHeaderLabels({tr("地址"), tr("名称"), tr("十六进制"), tr("无符号"), tr("有符号"), tr("十分之一")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    auto* readLayout = new QVBoxLayout(read);
    readLayout->addLayout(readRow);
    readLayout->addWidget(m_table);
    return read;
}

QGroupBox* frmRegisters::makeWrite() {
    auto* write = new QGroupBox(tr("写寄存器"), this);
    m_writeAddress = new QLineEdit(write);
    m_writeAddress->setObjectName("txtWriteAddress");
    m_writeAddress->setToolTip(m_address->toolTip());
    m_writeValue = new QLineEdit(write);
    m_writeValue->setObjectName("txtWriteValue");
    m_writeValue->setToolTip(tr("-32768~65535, 或 0x 开头的十六进制"));
    m_cmdWrite = new QPushButton(tr("写入"), write);
    m_cmdWrite->setObjectName("cmdWrite");
    auto* writeRow = new QHBoxLayout(write);
    writeRow->addWidget(new QLabel(tr("地址"), write));
    writeRow->addWidget(m_writeAddress);
    writeRow->addWidget(new QLabel(tr("值"), write));
    writeRow->addWidget(m_writeValue);
    writeRow->addWidget(m_cmdWrite);
    return write;
}

QGroupBox* frmRegisters::makeFrame() {
    auto* frame = new QGroupBox(tr("发送帧"), this);
    m_frame = new QLineEdit(frame);
    m_frame->setObjectName("txtFrame");
    m_frame->setPlaceholderText(QStringLiteral("01 03 00 00 00 01"));
    m_asTyped = new QCheckBox(tr("按原样发送(不加校验码)"), frame);
    m_asTyped->setObjectName("chkAsTyped");
    m_cmdSend = new QPushButton(tr("发送"), frame);
    m_cmdSend->setObjectName("cmdSend");
    auto* frameRow = new QHBoxLayout(frame);
    frameRow->addWidget(m_frame, 1);
    frameRow->addWidget(m_asTyped);
    frameRow->addWidget(m_cmdSend);
    return frame;
}

void frmRegisters::wire() {
    connect(m_cmdRead, &QPushButton::clicked, this, &frmRegisters::cmdRead_Click);
    connect(m_cmdWrite, &QPushButton::clicked, this, &frmRegisters::cmdWrite_Click);
    connect(m_cmdSend, &QPushButton::clicked, this, &frmRegisters::cmdSend_Click);
    connect(&m_main, &frmMain::LineShown, this, &frmRegisters::main_LineShown);
}

QString frmRegisters::Status() const { return m_status->text(); }

// Tells the user why nothing was sent; the callers return right after it.
void frmRegisters::refuse(const QString& text) { ShowMessage(this, text, QMessageBox::Information); }

void frmRegisters::cmdRead_Click() {
    const auto first = raw::ParseAddress(m_address->text().toStdString());
    const int count = m_count->value();
    // The last register must exist as well: from 65530 a count of 6 ends at 65535 and passes,
    // while 7 would end at 65536 and is refused. The sum is taken in int, so it cannot wrap round
    // to a low address.
    if (!first || *first + count - 1 > 0xFFFF) {
        refuse(tr("起始地址应为 0~65535 的整数, 或 0x 开头的十六进制"));
        return;
    }
    // Without a station the click ends quietly here, before the remembered read is touched, so an
    // answer still on its way can fill the table.
    const auto station = m_main.ToolStation();
    if (!station) {
        return;
    }
    // These keep what the user asked for, which may be a smaller run than the frame reads; fill
    // cuts the answer down to it.
    m_first = *first;
    m_asked = std::uint16_t(count);
    Request request = m_main.ToolRead(*station, *first, std::uint16_t(count), RequestSource::Raw);
    // Copied before the move on the next line, after which request.frame can no longer be relied
    // on.
    m_readFrame = request.frame;
    m_main.SendToolRequest(std::move(request));
}

void frmRegisters::cmdWrite_Click() {
    const auto reg = raw::ParseAddress(m_writeAddress->text().toStdString());
    const auto word = raw::ParseWord(m_writeValue->text().toStdString());
    // Both fields are parsed already, but one message at a time is shown, the address first.
    if (!reg) {
        refuse(tr("地址应为 0~65535 的整数, 或 0x 开头的十六进制"));
        return;
    }
    if (!word) {
        refuse(tr("值应为 -32768~65535 的整数, 或 0x 开头的十六进制"));
        return;
    }
    const auto station = m_main.ToolStation();
    if (!station) {
        return;
    }
    Request request;
    // Register and value go out high byte first: register 0x0102 with value 300 (0x012C) gives 01
    // 02 01 2C after the station and function bytes, and then the CRC.
    request.frame = AppendCRC(Bytes{*station, module::kFnWriteSingle, std::uint8_t(*reg >> 8), std::uint8_t(*reg),
                                    std::uint8_t(*word >> 8), std::uint8_t(*word)});
    request.source = RequestSource::Raw;
    // Keeps the answer to this request out of the table in main_LineShown.
    request.write = true;
    m_main.SendToolRequest(std::move(request));
}

void frmRegisters::cmdSend_Click() {
    const auto bytes = raw::ParseHexBytes(m_frame->text().toStdString());
    // The CRC adds two bytes, so 254 typed bytes are the most that fit in 256. With the box ticked
    // nothing is added, and only the parser's verdict counts.
    if (!bytes || (!m_asTyped->isChecked() && bytes->size() > 254)) {
        refuse(tr("请输入十六进制字节, 如 01 03 00 00 00 01 (最多 256 字节)"));
        return;
    }
    Request request;
    request.frame = m_asTyped->isChecked() ? *bytes : AppendCRC(*bytes);
    request.source = RequestSource::Raw;
    m_main.SendToolRequest(std::move(request));
}

void frmRegisters::main_LineShown(const Request& request, const LineEvent& event) {
    // The signal also reports requests of other sources, such as those of the station scan.
    if (request.source != RequestSource::Raw) {
        return;
    }
    switch (event.kind) {
    case LineEvent::Kind::Answer:
        // Only the latest read fills the table. The answer to an earlier read with another frame,
        // to a write or to a different typed frame just sets the status, because m_first and
        // m_asked no longer describe it.
        if (!request.write && request.frame == m_readFrame) {
            fill(request, event.bytes);
        } else {
            m_status->setText(tr("已收到应答"));
        }
        return;
    case LineEvent::Kind::Exception:
        // If no exception can be taken from the bytes, the status keeps its former text.
        if (const auto exception = ExceptionOf(event.bytes)) {
            m_status->setText(Translated(ExceptionText(*exception)));
        }
        return;
    case LineEvent::Kind::WrongValue:
        m_status->setText(tr("写入值不符"));
        return;
    case LineEvent::Kind::TimedOut:
        m_status->setText(tr("应答超时"));
        return;
    default:
        return;
    }
}

void frmRegisters::fill(const Request& request, const Bytes& answer) {
    // The asked registers only: a read widened to a shape no automatic frame has brings more.
    const std::uint16_t requestFirst = std::uint16_t(request.frame[2] << 8 | request.frame[3]);
    // m_asked is 0 until a first read was made; then, or if the asked address lies before the
    // frame's, the whole answer is shown from the frame's own first register.
    const bool asked = m_asked > 0 && m_first >= requestFirst;
    const std::uint16_t first = asked ? m_first : requestFirst;
    const std::size_t offset = std::size_t(first - requestFirst);
    // An answer holds station, function, byte count, data and two CRC bytes, so fewer than 5 bytes
    // count as no registers.
    const std::size_t inAnswer = answer.size() >= 5 ? std::size_t(answer[2]) / 2 : 0;
    // The test against offset keeps the unsigned subtraction from wrapping. Asked for 4 registers
    // from 10 with a frame that reads 8 from 8, offset is 2, 6 registers remain and 4 are shown.
    const std::size_t count = std::min(asked ? std::size_t(m_asked) : inAnswer, inAnswer > offset ? inAnswer - offset : 0);
    m_table->setRowCount(int(count));
    for (std::size_t i = 0; i < count; ++i) {
        // Three bytes precede the data and each register takes two: with offset 2 the first word
        // starts at byte 7.
        const std::size_t at = 3 + 2 * (offset + i);
        const std::uint16_t word = std::uint16_t(answer[at] << 8 | answer[at + 1]);
        const std::uint16_t reg = std::uint16_t(first + i);
        // Null for a register the map does not hold; its name cell then stays empty.
        const regs::RegisterRow* row = regs::FindRegister(reg);
        const raw::WordTexts texts = raw::TextsOf(word);
        const QString cells[] = {hex4(reg), row && !row->caption.empty() ? TranslatedText(row->caption) : QString(),
                                 QString::fromStdString(texts.hex), QString::fromStdString(texts.unsignedText),
                                 QString::fromStdString(texts.signedText), QString::fromStdString(texts.tenths)};
        for (int c = 0; c < 6; ++c) {
            // The table owns its items and deletes the one it held in this cell, so refilling
            // leaks nothing.
            m_table->setItem(int(i), c, new QTableWidgetItem(cells[c]));
        }
    }
    m_table->resizeColumnsToContents();
    m_status->setText(tr("已读取 %1 个寄存器").arg(count));
}

} // namespace tvk58
