/*
 * Turns raw Modbus frames into tool tip text. Both entry points check length and CRC before they
 * read a field, and return an empty string for what they cannot explain. They share one formatter
 * that looks a register up in the table and decodes its word. A reply is tried as an exception
 * first, then as a read answer or an automatic frame, then as a write confirmation.
 */
#include "frame_meaning.h"

#include "raw_text.h"
#include "register_table.h"
#include "reply_rule.h"
#include "user_text.h"
#include "values.h"

#include <QStringList>

namespace tvk58 {

namespace {
QString hex4(std::uint16_t v) { return QStringLiteral("0x") + QString::fromStdString(raw::TextsOf(v).hex); }
QString hex2(std::uint8_t v) { return QStringLiteral("%1").arg(v, 2, 16, QChar('0')).toUpper(); }
// High byte first: 0x01 0x02 gives 258. There is no bounds check, so callers must have proved that
// at + 1 lies inside the frame.
std::uint16_t wordAt(const Bytes& f, std::size_t at) { return std::uint16_t(f[at] << 8 | f[at + 1]); }
bool crcFits(const Bytes& f) { return f.size() >= 4 && CheckCRC(f); }
} // namespace

QString FrameMeaning::registerLine(std::uint16_t reg, std::uint16_t word) {
    // A register missing from the table has no row, so it is shown by address and plain number,
    // without a name.
    const regs::RegisterRow* row = regs::FindRegister(reg);
    QString value = QString::number(word);
    if (row && regs::Readable(*row)) {
        // As the window would show it: the register's own rule on the word; the lamp's colour and
        // a list value without an entry stay the number.
        const Decoded decoded = DecodeWord(*row, word);
        using Kind = Decoded::Kind;
        if (decoded.kind == Kind::Number || decoded.kind == Kind::SensorFault || decoded.kind == Kind::Entry) {
            value = TranslatedText(*decoded.Text());
        }
    }
    const QString name = row && !row->caption.empty() ? " " + TranslatedText(row->caption) : QString();
    // One call with four arguments fills the markers in a single pass, so a percent sign inside a
    // caption or value is never taken for a marker.
    return tr("%1%2 = %3 (原始值 %4)").arg(hex4(reg), name, value, QString::number(word));
}

QString FrameMeaning::OfRequest(const Bytes& request) {
    // Both request kinds are 8 bytes: station, function, two words and the CRC.
    if (!crcFits(request) || request.size() != 8) {
        return {};
    }
    const std::uint16_t reg = wordAt(request, 2);
    const std::uint16_t arg = wordAt(request, 4);
    if (request[1] == module::kFnReadHolding) {
        return tr("站 %1 读 %2 起 %3 个寄存器").arg(request[0]).arg(hex4(reg)).arg(arg);
    }
    if (request[1] == module::kFnWriteSingle) {
        return tr("站 %1 写 %2").arg(request[0]).arg(registerLine(reg, arg));
    }
    return {};
}

QString FrameMeaning::Of(const Bytes& frame, const Bytes* request) {
    if (!crcFits(frame) || frame.size() < 5) {
        return {};
    }
    const bool asked = request && crcFits(*request) && request->size() >= 6;
    // The 0 is a filler; first is used only where a valid request was given.
    const std::uint16_t first = asked ? wordAt(*request, 2) : 0;
    if (const auto exception = ExceptionOf(frame)) {
        const QString meaning = TranslatedText(MeaningOfException(exception->code).zh);
        return asked ? tr("异常 %1 %2 at %3").arg(hex2(exception->code), meaning, hex4(first))
                     : tr("异常 %1 %2").arg(hex2(exception->code), meaning);
    }
    QStringList lines;
    // The 5 covers station, function, byte count and CRC. A byte count of 4 needs 9 bytes in all
    // and holds two registers; an odd count cannot be split into words.
    if (frame[1] == module::kFnReadHolding && frame.size() == std::size_t(frame[2]) + 5 && frame[2] % 2 == 0) {
        const std::size_t count = frame[2] / 2;
        const bool answers = asked && MatchReply(*request, frame) == ReplyVerdict::Answer;
        // Matching the request comes first, so a reply that also has the automatic layout keeps
        // the addresses that were asked for.
        if (!answers && AutoSendLayout(frame) != AutoLayout::None) {
            lines << tr("模块的自动发送帧");
            for (std::size_t i = 0; i < count; ++i) {
                lines << registerLine(module::kMeasurements[i], wordAt(frame, 3 + 2 * i));
            }
            return lines.join('\n');
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t word = wordAt(frame, 3 + 2 * i);
            // With first = 2, the second word (i = 1) belongs to register 0x0003. Without a
            // matching request it is just number 2 of the frame.
            lines << (answers ? registerLine(std::uint16_t(first + i), word)
                              : tr("第 %1 个寄存器 = %2").arg(i + 1).arg(word));
        }
        return lines.join('\n');
    }
    // A write confirmation has the shape of the request, so register and value sit at the same
    // offsets.
    if (frame[1] == module::kFnWriteSingle && frame.size() == 8) {
        return tr("站 %1 已写入 %2").arg(frame[0]).arg(registerLine(wordAt(frame, 2), wordAt(frame, 4)));
    }
    return {};
}

} // namespace tvk58
