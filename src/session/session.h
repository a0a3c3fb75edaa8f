// One module on one line, for the commands: open the port, read a field, write a value checked by
// its echo. Every failure comes back as an exit code and a message for the user.
#pragma once

#include "fields.h"
#include "modbus_master.h"
#include "qt_serial_layer.h"

#include <QJsonObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tvk58::cli {

using rtu::Exchange;
using rtu::Line;
using rtu::Master;
using rtu::ReadBlock;
using rtu::Status;

enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,
    kExitNoReply = 2, // no reply, a time-out, or never a valid frame
    kExitRefused = 3, // the module refused, a value was refused, or a verification failed
    kExitPort = 4,    // the port could not be opened (or went away)
    kExitInterrupted = 130, // a signal cut the run short; the program exits ExitCodeOf(): 128 + it
};

struct Result {
    int exit = kExitOk;
    QString message;
    bool said = false; // the message is out already, and in the document's messages
    // What went wrong in one word for scripts ("no-reply", "port-busy", ...); empty: the word of
    // the exit code (ResultCode).
    QString code = {};
    bool ok() const { return exit == kExitOk; }
};

inline Result Failed(int exit, QString message, QString code = {}) {
    return Result{exit, std::move(message), false, std::move(code)};
}
// The result's code, or the one its exit code stands for.
QString ResultCode(const Result& result);

// "COM3": the port number as the tool names it; a port the command line named by its device
// (--device) is named by that path, since the number behind it is only the tool's own.
QString PortName(int port);
void NamePortByDevice(int port, const QString& path);
// The line as the user writes it: "9600 none 1".
QString LineText(const Line& line);
QString ParityName(int parity);
// Whether the serial port can be set to the speed: not every speed of the module's list (43000,
// 56000). Fills the port's speed table first, once.
bool SpeedReachable(int baud);

// A list field's entries as write takes them ("K, J, ..."; on, off for auto-send), English names
// under --lang en.
QString EntriesText(const regs::RegisterRow& row);
// Why a refused value was refused, in the user's language: the window's message in Chinese.
QString RefusalText(const regs::RegisterRow& row, const Checked<std::uint16_t>& refused);
// The value word of FIELD=VALUE, or the refusal (exit 3) naming the field and the range and step.
Result EncodeSetting(const regs::RegisterRow& row, std::string_view value, std::uint16_t& word);

class Session {
public:
    Session(std::shared_ptr<QtSerialLayer> layer, Line line, std::uint8_t station, int timeoutMs);

    Result Open();
    Result OpenAt(const Line& line);
    void Close() { m_master.Close(); }

    Result Read(const regs::RegisterRow& row, FieldValue& out, int retries = 1);
    // Several fields in as few requests as their shapes allow, each value or its failure in the
    // order of rows. A block the module refuses is read again field by field, so one missing
    // register does not hide the others, and is not asked again while the port stays open at
    // these settings; after a failure that is not a refusal nothing more is tried (a module that
    // does not answer would make every read wait out its time-out).
    struct FieldRead {
        FieldValue value;
        Result result;
        bool tried = false;
    };
    std::vector<FieldRead> ReadMany(const std::vector<const regs::RegisterRow*>& rows, int retries = 1);
    // At station 0, once a request has had answers from more than one module: the failure that
    // says so (exit 2, "several-modules"); otherwise nothing.
    Result SeveralAnswer();
    // The same for a caller that needs every value: the first failure in the order of rows, or
    // every value in that order.
    Result ReadEvery(const std::vector<const regs::RegisterRow*>& rows, std::vector<FieldValue>& values,
                     int retries = 1);
    // Writes the word and checks the echo; the restart takes no retry, since the module is
    // already restarting when a reply goes missing.
    Result Write(const regs::RegisterRow& row, std::uint16_t word, int retries = 1);
    // The value word of FIELD=VALUE, or the refusal (exit 3), before anything is sent.
    Result Encode(const regs::RegisterRow& row, std::string_view value, std::uint16_t& word) const;
    // Reads the hardware ID.
    Result ReadId(std::uint16_t& id, int retries = 1);

    Master& master() { return m_master; }
    const Line& line() const { return m_line; }
    std::uint8_t station() const { return m_station; }
    void setStation(std::uint8_t station);
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    QtSerialLayer& layer() { return *m_layer; }

private:
    // The block's answer, or the refusal the module gave it before.
    Exchange readBlock(const ReadBlock& block, int retries);
    // What is known of the module that widens the shapes a read may take.
    rtu::ReadShapes shapes() const;
    // What one request costs on this line, for the plans (RequestCostChars).
    long requestChars() const;
    // Reads automatic sending in a shape no automatic frame has and that touches only mapped
    // registers, and keeps what it said.
    Exchange learnAutoSend(int retries);
    // Learns automatic sending first when the reads of wanted would take less line time for it.
    // Nothing when it is known or would not pay; otherwise the read's block and answer.
    std::optional<std::pair<ReadBlock, Exchange>> learnIfItPays(const std::vector<std::uint16_t>& wanted, int retries);
    // One field in the shape what is known allows; a read the module refuses for touching an
    // unmapped address is made again on mapped registers only. used: the block answered.
    using Answers = std::map<std::pair<std::uint16_t, std::uint16_t>, Exchange>;
    Exchange readField(const regs::RegisterRow& row, ReadBlock& used, Answers& asked, int retries);
    std::vector<FieldRead> readMany(const std::vector<const regs::RegisterRow*>& rows, int retries);
    // The steps of readMany: the reads of one call and what each field got.
    class ManyReads;
    // Before the first write to station 0: a read, and the line heard for a whole time-out after
    // its answer, so that a second module's answer is heard before anything is written.
    Result hearStationZero();
    bool m_heardAlone = false;     // station 0 heard, and only one module answered
    bool m_answeredAtZero = false; // a read at station 0 was answered since the port opened

    std::shared_ptr<QtSerialLayer> m_layer;
    Master m_master;
    Line m_line;
    std::uint8_t m_station;
    int m_timeoutMs;
    // Blocks the module answered with an exception about the request itself (function, address,
    // value): asking again would get the same answer.
    std::map<std::pair<std::uint16_t, std::uint16_t>, Exchange> m_refused;
    // Automatic sending as this session read or wrote it: true on, false off; nullopt unknown.
    std::optional<bool> m_autoSend;
    // A read across the map's gaps was refused where the same register on mapped ones was not.
    bool m_mappedOnly = false;
};

// Why port would not open, as the layer found it: not in the map (which it names, and how to
// change it), busy (and who holds it, when known), no permission (the dialout group), no device.
Result OpenFailure(const ISerialLayer& layer, int port);
// port is not in the port map: the map's numbers and how to change them.
QString NotMappedText(int port);

// The failure an exchange ended in, naming what was asked; station 0 unanswered adds the hint
// that other makers' modules do not answer it.
Result ExchangeFailure(const Exchange& exchange, const QString& what, int station = -1);

class Output;

// --trace: one line on standard error for every frame and what it was taken for, with the
// milliseconds since the program started: "[    0.012] tx 01 03 00 00 00 02 C4 0B request".
void TraceLine(std::string_view direction, const Bytes& bytes, std::string_view verdict);
// The same for one of several lines at once, each line naming its port after the time:
// "[    0.012] [COM2] tx 01 03 ...".
Master::Trace TraceOn(const QString& port);
// --stats: what the line did, as a line on standard error or as the document's "stats".
void ReportStats(const Diagnostics::Counters& seen, Output& out);

// The value as text output shows it: "23.5", "错误" / "error", "? (0x000C)"; list entries the
// module names in Chinese by their English names under --lang en.
QString FieldText(const FieldValue& value);
// A value of row as the user's language shows it: an entry the module gives in Chinese as the
// module names it, or by its English name under --lang en; anything else as it stands.
QString ShownEntry(const regs::RegisterRow& row, const QString& text);

} // namespace tvk58::cli
