// Every text tvk58-cli says to its user: Chinese by default, English with --lang en. Each text is
// one constant holding both languages, so that a new message is written in both at once (one text,
// kExceptionEn, is English only: its Chinese counterpart is the window's monitor line). The
// Chinese one still goes through QCoreApplication::translate so that a translation file can
// replace it like the window's texts.
#pragma once

#include <QString>

namespace tvk58::cli {

struct Message {
    const char* zh;
    const char* en;
};

void SetEnglish(bool english);
bool English();
QString Tr(const Message& message);
// Both languages on one line, for when the language asked for is itself what is wrong.
QString TrBoth(const Message& message);

namespace msg {
// clang-format off
// Program and options.
inline constexpr Message kAppDescription{"TVK58 模块命令行工具：读取、写入、备份、恢复、查找模块，修改通信参数并校验，批量生产。",
    "TVK58 module from scripts: read, write, dump, restore, find, change line settings verified, production."};
inline constexpr Message kOptPort{"串口号，例如 COM3", "port number, for example COM3"};
inline constexpr Message kOptDevice{"串口设备路径，例如 /dev/ttyUSB0", "serial device path, for example /dev/ttyUSB0"};
inline constexpr Message kOptBaud{"波特率（默认 9600）", "line speed in bit/s (default 9600)"};
inline constexpr Message kOptParity{"校验：none、odd 或 even（默认 none）", "parity: none, odd or even (default none)"};
inline constexpr Message kOptStop{"停止位：1 或 2（默认 1）", "stop bits: 1 or 2 (default 1)"};
inline constexpr Message kOptStation{"站地址 0~255（默认 0，广播地址）", "station address 0 to 255 (default 0, the broadcast address)"};
inline constexpr Message kOptTimeout{"应答超时，毫秒（默认 500）", "reply time-out in ms (default 500)"};
inline constexpr Message kOptEcho{"适配器回波：auto（由第一次读取判断）、on 或 off（默认 auto）", "adapter echo: auto (found out by the first read), on or off (default auto)"};
inline constexpr Message kOptTrace{"在标准错误上逐帧显示收发及其判定（毫秒时间）", "print every frame sent and received, with its verdict and a millisecond time, on standard error"};
inline constexpr Message kOptStats{"结束时显示通讯统计", "print the line's counters at the end"};
inline constexpr Message kOptJson{"以一个 JSON 文档输出", "print one JSON document"};
inline constexpr Message kOptLang{"提示语言：zh 或 en", "language of messages: zh or en"};
inline constexpr Message kOptQuiet{"不显示进度，只显示错误和警告", "no progress, only errors and warnings"};
inline constexpr Message kOptReadAll{"读取全部字段", "read every field"};
inline constexpr Message kOptFindAll{"查找完每个串口，报告每个有应答的串口", "search every port to its end and report every port that answers"};
inline constexpr Message kOptDryRun{"只显示差异，不写入", "show the difference, write nothing"};
inline constexpr Message kOptLatency{"每次尝试的延迟余量，毫秒（默认 100）", "latency allowance per try in ms (default 100)"};
inline constexpr Message kOptNewStation{"新站地址", "new station address"};
inline constexpr Message kOptNewBaud{"新波特率", "new line speed"};
inline constexpr Message kOptNewParity{"新校验：none、odd 或 even", "new parity: none, odd or even"};
inline constexpr Message kOptNewStop{"新停止位：1 或 2", "new stop bits: 1 or 2"};
inline constexpr Message kOptProfile{"配置文件（dump 生成的 JSON）", "profile (JSON written by dump)"};
inline constexpr Message kOptLog{"记录文件（CSV）", "log file (CSV)"};
inline constexpr Message kOptReference{"参考温度，用于校准", "reference temperature to calibrate against"};
inline constexpr Message kOptTolerance{"校准后平均温度与参考温度允许的偏差，°C（默认 0.1）", "how far the calibrated average may be from the reference, in °C (default 0.1)"};
inline constexpr Message kOptSettle{"读数在 --tolerance 内保持 S 秒（趋势的稳定规则）后才校准，每 --poll 毫秒读一次", "calibrate only once the reading has stayed within --tolerance for S seconds (the trend's stable rule), read every --poll ms"};
inline constexpr Message kOptSettleTimeout{"等待读数稳定的最长时间，秒（默认 --settle 的 3 倍）", "how long to wait for the reading to settle, in seconds (default 3 times --settle)"};
inline constexpr Message kOptSamples{"校准时每次读取温度的次数（默认 10）", "temperature reads per average when calibrating (default 10)"};
inline constexpr Message kOptStationAfter{"完成后设置的站地址", "station address to give each module at the end"};
inline constexpr Message kOptAgain{"已通过的模块也重新配置", "configure modules that already passed again"};
inline constexpr Message kOptSimulate{"演示：依次启动 K 个模拟模块（多个串口时每个串口 K 个）", "demonstration: start K simulated modules one after another (K on each port)"};
inline constexpr Message kOptSimulateSameIds{"演示：各串口的模拟模块使用相同的 ID（默认各串口不同）", "demonstration: the simulated modules of every port have the same IDs (by default each port's are its own)"};
inline constexpr Message kOptRestartWait{"模块重启后等待其应答的时间，毫秒（默认 5000）", "how long the module may take to answer after its restart, in ms (default 5000)"};
inline constexpr Message kOptBenchName{"记录中的工位名称（默认主机名）", "the bench's name in the log (default the host name)"};
inline constexpr Message kOptOperator{"记录中的操作员", "the operator's name in the log"};
inline constexpr Message kOptPoll{"等待模块时的查询间隔，毫秒（默认 300）", "poll period while waiting for a module, in ms (default 300)"};
inline constexpr Message kOptInterval{"采样间隔，秒（例如 0.5）", "time between samples in seconds (for example 0.5)"};
inline constexpr Message kOptCount{"采样 N 次后结束（默认直到 Ctrl+C）", "end after N samples (default: until Ctrl+C)"};
inline constexpr Message kOptCsv{"每次采样追加一行到 CSV 文件", "append one row per sample to a CSV file"};

// Help and the manual page: one description per command, the fields with what they take.
inline constexpr Message kHelpUsage{"用法：", "Usage:"};
inline constexpr Message kHelpOptions{"选项：", "Options:"};
inline constexpr Message kHelpConnection{"连接选项（每个命令都可用）：", "Connection options (every command):"};
inline constexpr Message kHelpCommands{"命令：", "Commands:"};
inline constexpr Message kHelpFields{"字段：", "Fields:"};
inline constexpr Message kHelpExamples{"示例：", "Examples:"};
inline constexpr Message kHelpMore{"每个命令的说明：tvk58-cli 命令 --help", "A command's own help: tvk58-cli COMMAND --help"};
inline constexpr Message kHelpReadOnly{"只读", "read only"};
inline constexpr Message kHelpUnit{"单位 %1", "unit %1"};
inline constexpr Message kOptHelp{"显示帮助", "show the help"};
inline constexpr Message kOptVersion{"显示版本", "show the version"};
inline constexpr Message kCmdRead{"读取字段，每个字段一行 字段=值；传感器故障时退出码为 3。",
    "Read fields, one FIELD=VALUE line each; a sensor fault exits 3."};
inline constexpr Message kCmdWrite{"写入设置，每项 字段=值；所有值在打开串口前检查，写入后回读，输出模块保存的值。",
    "Write settings, each as FIELD=VALUE; every value is checked before the port opens, each is read back after its write, and what the module holds is printed."};
inline constexpr Message kCmdDump{"把模块的全部设置保存为 JSON 配置文件。", "Save every setting of the module as a JSON profile."};
inline constexpr Message kCmdRestore{"把配置文件写回模块：显示差异，只写入不同的值，再全部回读校验。",
    "Put a profile on the module: print the differences, write only what differs, read every field back."};
inline constexpr Message kCmdFind{"在串口表的每个串口（或给出的串口）上同时查找模块，逐一尝试模块的波特率、校验和停止位；找到第一个模块即结束其他串口的查找。",
    "Search every port of the map (or the one given) for a module, all at the same time, at the module's speeds, parities and stop bits; the first module found ends the other ports' search."};
inline constexpr Message kCmdSetLine{"修改站地址和通信参数，重启模块，并按新参数校验它的 ID。",
    "Change the station address and line settings, restart the module and check its ID at the new ones."};
inline constexpr Message kCmdProduce{"批量生产：逐个模块写入配置文件、可选校准和修改站地址，每个模块记录一行 CSV（PASS 或 FAIL），并存入结果库（SQLite 文件或多个工位共用的 PostgreSQL 库）；结果库中已 PASS 或正在另一工位生产的模块跳过。多次给出 --port 或 --device 时各串口同时生产，记录同一文件。",
    "Production: module after module, give each the profile, optionally calibrate it and move its station, and log one CSV row (PASS or FAIL) each, also in the results store (an SQLite file, or a PostgreSQL database several benches share); a module with a PASS record there, or in progress on another bench, is skipped. --port or --device given several times serves every port at once, into the one log."};
inline constexpr Message kCmdWatch{"按间隔采样字段（默认 temperature、module-temperature、resistance），每次采样一行（--json：每行一个 JSON 对象）；无应答的采样也记一行，继续采样。",
    "Sample fields at an interval (temperature, module-temperature and resistance unless named), one line per sample (--json: one JSON object per line); a sample without a reply is a line too, and the watch goes on."};
inline constexpr Message kCmdReport{"列出结果库中的记录（由旧到新），可按模块 ID、日期、工位和结果筛选；输出为表格，--json 时为 records，--csv 时另存为 CSV 文件。",
    "List the records of the results store, oldest first, chosen by module id, date, bench and result: a table, with --json as \"records\", with --csv saved as a CSV file with every column."};
inline constexpr Message kCmdPorts{"列出串口表中的每个串口：设备、固定名称（/dev/serial/by-id）及能否打开（ok、busy、no-permission、missing、failed）。",
    "List every port of the map: its device, its stable name (/dev/serial/by-id) and whether it opens (ok, busy, no-permission, missing, failed)."};
inline constexpr Message kExit0{"成功", "success"};
inline constexpr Message kExit1{"用法错误：未知命令、选项或字段，格式错误的值或配置文件，串口不支持的波特率，未知的 --lang，无法使用的文件",
    "usage: an unknown command, option or field, a malformed value or profile, a speed the port cannot take, an unknown --lang, a file that cannot be used"};
inline constexpr Message kExit2{"无应答、超时或从未收到有效帧", "no reply, a time-out, or never a valid frame"};
inline constexpr Message kExit3{"模块拒绝（Modbus 异常）、值被拒绝、校验失败或传感器故障",
    "the module refused (a Modbus exception), a value was refused, a verification failed, or a sensor fault"};
inline constexpr Message kExit4{"串口无法打开（不在串口表中、被占用、无权限、设备不存在）或已断开",
    "the port could not be opened (not in the map, busy, no permission, no device) or went away"};
inline constexpr Message kExit130{"被信号中断：128 + 信号编号（Ctrl+C 130、SIGHUP 129、SIGTERM 143）",
                                  "interrupted by a signal: 128 + its number (Ctrl+C 130, SIGHUP 129, SIGTERM 143)"};

// Usage.
inline constexpr Message kUnknownCommand{"未知命令：%1", "unknown command: %1"};
inline constexpr Message kNoCommand{"请给出命令，见 --help", "give a command, see --help"};
inline constexpr Message kBadPort{"串口号无效：%1", "not a port number: %1"};
inline constexpr Message kNoPort{"请用 --port 或 --device 指定串口", "name the port with --port or --device"};
inline constexpr Message kBadBaud{"波特率应为正整数：%1", "the line speed must be a positive whole number: %1"};
inline constexpr Message kBaudNotTaken{"%1 %2：串口不支持该波特率，可用：%3", "%1 %2: the serial port cannot take this speed; it takes %3"};
inline constexpr Message kUnknownOption{"未知选项：%1，见 --help", "unknown option: %1, see --help"};
inline constexpr Message kMissingValue{"%1 缺少值，见 --help", "%1 needs a value, see --help"};
inline constexpr Message kBadParity{"校验应为 none、odd 或 even：%1", "parity must be none, odd or even: %1"};
inline constexpr Message kBadStop{"停止位应为 1 或 2：%1", "stop bits must be 1 or 2: %1"};
inline constexpr Message kBadNumber{"%1 应为数值：%2", "%1 must be a number: %2"};
inline constexpr Message kBadWholeNumber{"%1 应为 %2~%3 的整数：%4", "%1 must be a whole number from %2 to %3: %4"};
inline constexpr Message kPortAndDevice{"--port 与 --device 只能给出一个", "give --port or --device, not both"};
inline constexpr Message kOptionTwice{"%1 给出了不同的值：%2", "%1 is given with different values: %2"};
inline constexpr Message kBadLang{"--lang 应为 zh 或 en：%1", "--lang must be zh or en: %1"};
inline constexpr Message kBadStation{"站地址应为0~255的整数", "the station address must be a whole number from 0 to 255"};
inline constexpr Message kBadEcho{"--echo 应为 auto、on 或 off：%1", "--echo must be auto, on or off: %1"};
inline constexpr Message kUnknownField{"未知字段：%1", "unknown field: %1"};
inline constexpr Message kNotWritable{"字段不可写：%1", "field cannot be written: %1"};
inline constexpr Message kNotAssignment{"应为 字段=值：%1", "expected FIELD=VALUE: %1"};
inline constexpr Message kNothingToRead{"请给出字段或 --all", "give fields or --all"};
inline constexpr Message kNothingToSet{"请给出 --new-station、--new-baud、--new-parity 或 --new-stop", "give --new-station, --new-baud, --new-parity or --new-stop"};
inline constexpr Message kOneFile{"请给出一个文件", "give one file"};
inline constexpr Message kTooManyPorts{"串口表已满", "the port map is full"};

// Line and module.
inline constexpr Message kOpenFailed{"串口打开失败：%1", "the port could not be opened: %1"};
inline constexpr Message kPortNotMapped{"串口表中没有 %1（串口表现有 %2）；可用环境变量 TVK58_PORTS（例如 TVK58_PORTS=%3=/dev/ttyUSB0，替换整个串口表）或 ~/.config/tvk58/tvk58.conf 的 [Ports] 段（%3=/dev/ttyUSB0）修改，或用 --device 直接给出设备",
    "%1 is not in the port map (the map has %2); change the map with TVK58_PORTS (for example TVK58_PORTS=%3=/dev/ttyUSB0, which replaces the whole map) or the [Ports] section of ~/.config/tvk58/tvk58.conf (%3=/dev/ttyUSB0), or name the device with --device"};
inline constexpr Message kEmptyMap{"无", "no ports"};
inline constexpr Message kNoPermission{"无权打开串口：%1（把用户加入 dialout 组：sudo adduser $USER dialout，注销后重新登录生效）",
    "no permission to open the port: %1 (add the user to the dialout group: sudo adduser $USER dialout, then log out and in again)"};
inline constexpr Message kPortMissing{"串口设备不存在：%1", "the device does not exist: %1"};
inline constexpr Message kSensorFault{"%1：传感器故障（读数为错误标记）", "%1: sensor fault (the reading is the error mark)"};
inline constexpr Message kPortBusyBy{"串口被占用（进程 %1）：%2", "the port is busy (process %1): %2"};
inline constexpr Message kPortBusy{"串口被占用：%1", "the port is busy: %1"};
inline constexpr Message kSpeedUnsupported{"PC端不支持该波特率：%1", "this PC cannot open the port at %1 bit/s"};
inline constexpr Message kSeveralModules{"多个模块应答站地址 0；请用 --station 指定其一，或用 find --stations 列出它们",
    "several modules answer station 0; name one with --station, or list them with find --stations"};
inline constexpr Message kNoReply{"%1：模块无应答", "%1: no reply from the module"};
inline constexpr Message kBadReply{"%1：无有效应答（%2）", "%1: no valid reply (%2)"};
inline constexpr Message kBroughtEcho{"只收到适配器回波", "only the adapter's echo came back"};
inline constexpr Message kBroughtBadCrc{"收到 %1 字节，校验错误", "%1 bytes that failed the CRC"};
inline constexpr Message kBroughtStation{"收到站地址 %1 的帧", "a frame from station %1"};
inline constexpr Message kBroughtLength{"收到长度不符的帧", "a frame of the wrong length"};
inline constexpr Message kBroughtOther{"收到其他功能码的帧", "a frame of another function"};
inline constexpr Message kBroughtAutoSend{"，模块可能开启了自动发送", "; the module may be sending on its own (auto-send)"};
inline constexpr Message kNoReplyChecks{"（请依次检查：波特率和校验（tvk58-cli find 可查找）、站地址%1、A/B 接线、终端电阻、适配器回波 --echo）",
    " (check in turn: the speed and parity (tvk58-cli find searches them), the station%1, the A/B wires, the termination, the adapter echo --echo)"};
inline constexpr Message kBroadcastHint{"（0 只能找到总线上唯一的模块，其他厂家的模块可能不应答广播地址，请用 --station 指定）",
    " (0 reaches only a lone module, and other makers' modules may not answer it: give the station with --station)"};
inline constexpr Message kStationAsked{"（当前 %1）", " (%1 asked)"};
inline constexpr Message kReadBackMismatch{"%1：写入后回读 %2，应为 %3", "%1: reads back %2 after the write, should be %3"};
inline constexpr Message kPortLost{"%1：串口已断开", "%1: the port went away"};
inline constexpr Message kWriteFailed{"%1：发送失败", "%1: the request could not be sent"};
inline constexpr Message kException{"%1：模块拒绝，%2", "%1: the module refused, %2"};
// English only: in Chinese the exception is named by the window's monitor line (ExceptionLine).
inline constexpr Message kExceptionEn{"", "exception %1 (%2) to function %3"};
inline constexpr Message kEchoMismatch{"%1：回显不符，写入未确认", "%1: the echo does not match, the write is not confirmed"};
inline constexpr Message kRefused{"%1：%2，未发送", "%1: %2, nothing sent"};
inline constexpr Message kRefusedRangeWhole{"取值范围 %1 ~ %2，步长 1", "accepts whole numbers from %1 to %2"};
inline constexpr Message kRefusedRangeTenths{"取值范围 %1 ~ %2，步长 0.1", "accepts %1 to %2 in steps of 0.1"};
inline constexpr Message kRefusedNumber{"不是数字", "not a number"};
inline constexpr Message kRefusedEntry{"可选：%1", "choose one of: %1"};
inline constexpr Message kNoEntry{"无此项", "no such entry"};
inline constexpr Message kErrorWord{"错误", "error"};

// Profiles.
inline constexpr Message kCannotWrite{"无法写入文件：%1", "cannot write the file: %1"};
inline constexpr Message kCannotRead{"无法读取文件：%1", "cannot read the file: %1"};
inline constexpr Message kNotRegularFile{"不是普通文件（设备、管道或目录）", "not a regular file (a device, a pipe or a directory)"};
inline constexpr Message kFileTooLarge{"大于 %1 MiB", "larger than %1 MiB"};
inline constexpr Message kDiskFull{"磁盘已满", "the disk is full"};
inline constexpr Message kBadProfile{"配置文件无效：%1", "not a valid profile: %1"};
inline constexpr Message kBadProfileVersion{"配置文件版本应为 %1：%2", "the profile version must be %1: %2"};
inline constexpr Message kMissing{"缺少", "missing"};
inline constexpr Message kDumped{"已保存 %1 个字段到 %2", "%1 fields saved to %2"};
inline constexpr Message kDifference{"%1：%2 -> %3", "%1: %2 -> %3"};
inline constexpr Message kNoDifference{"模块与配置文件一致", "the module matches the profile"};
inline constexpr Message kSkipped{"%1：配置文件中无值，跳过", "%1: no value in the profile, skipped"};
inline constexpr Message kMismatch{"%1：回读 %2，应为 %3", "%1: reads back %2, should be %3"};
inline constexpr Message kRestored{"已写入 %1 个字段，回读一致", "%1 fields written, all read back equal"};
inline constexpr Message kVerifyFailed{"回读不一致", "the read-back does not match"};
inline constexpr Message kLineLater{"通信参数在模块重启后生效", "line settings take effect when the module restarts"};

// Find.
inline constexpr Message kNotFound{"未找到模块", "no module found"};
inline constexpr Message kSearching{"查找 %1 ……", "searching %1 ..."};
inline constexpr Message kPortSilent{"%1 在所有通信参数下均无应答", "%1: no answer at any line setting"};
inline constexpr Message kStationNotInForce{"站地址 %1 已保存，尚未生效（模块重启后生效），现只应答广播地址", "station %1 is stored but not yet in force (it takes effect when the module restarts); the module answers the broadcast address only"};

// Watch.
inline constexpr Message kNeedInterval{"请用 --interval 给出采样间隔（秒）", "give the time between samples with --interval (seconds)"};
inline constexpr Message kBadInterval{"--interval 应为 0.001~86400 秒：%1", "--interval must be 0.001 to 86400 seconds: %1"};
inline constexpr Message kCsvIsLink{"是符号链接，请用 --csv 给出它指向的文件", "a symbolic link: name the file it points to with --csv"};
inline constexpr Message kNotThisCsv{"第一行不是这些字段的表头：%1", "its first line is not the header of these fields: %1"};
inline constexpr Message kCsvNotWritten{"采样未写入 CSV：%1，采样结束", "the sample is not in the CSV: %1; watching ends"};
inline constexpr Message kOverran{"一次采样超过了下一次的开始时间（用时 %1 ms，间隔 %2 ms）：超时的采样结束后立即开始下一次", "a sample ran past the start of the next (it took %1 ms, the interval is %2 ms): after a sample that runs over, the next starts at once"};
inline constexpr Message kWatchStopping{"收到中断信号：当前采样完成后结束（再按 Ctrl+C 立即结束）", "interrupt: ending after the current sample (Ctrl+C again ends at once)"};
inline constexpr Message kWatchSummaryPartial{"共 %1 次采样：%2 次应答完整，%3 次部分应答，%4 次无应答，%5 次超过间隔", "%1 samples: %2 answered, %3 partly, %4 not, %5 over the interval"};
inline constexpr Message kWatchSummary{"共 %1 次采样：%2 次有应答，%3 次无应答，%4 次超过间隔", "%1 samples: %2 answered, %3 not, %4 over the interval"};
inline constexpr Message kNoSampleAnswered{"没有一次采样得到应答", "no sample was answered"};

// Set-line.
inline constexpr Message kLineOld{"原参数：站地址 %1，%2 %3 %4", "old settings: station %1, %2 %3 %4"};
inline constexpr Message kLineNew{"新参数：站地址 %1，%2 %3 %4", "new settings: station %1, %2 %3 %4"};
inline constexpr Message kLineVerified{"模块已按新参数应答，ID %1", "the module answers at the new settings, id %1"};
inline constexpr Message kLineNotVerified{"模块未按新参数应答，串口已关闭", "the module does not answer at the new settings; the port is closed"};
inline constexpr Message kOtherModule{"新参数下应答的模块 ID %1 不是原模块 %2", "the module answering at the new settings has id %1, not %2"};
inline constexpr Message kNewSpeedUnsupported{"PC端不支持该波特率，无法校验：%1", "this PC cannot open the port at %1 bit/s to verify"};

// Ctrl+C during restore and set-line.
inline constexpr Message kStopAsked{"收到中断信号：当前通信完成后停止（再按 Ctrl+C 立即结束）", "interrupt: stopping once the exchange in progress is done (Ctrl+C again ends at once)"};
inline constexpr Message kInterrupted{"已中断", "interrupted"};
inline constexpr Message kEndedAtOnce{"再次中断，已立即结束", "interrupted again: ended at once"};
inline constexpr Message kNothingWritten{"未写入任何值", "nothing was written"};
inline constexpr Message kWrittenList{"已写入（%1）：%2", "written (%1): %2"};
inline constexpr Message kUnconfirmedList{"已发送，未收到确认（%1）：%2", "sent, not confirmed (%1): %2"};
inline constexpr Message kNotWrittenList{"未写入（%1）：%2", "not written (%1): %2"};
inline constexpr Message kAtOldSettings{"模块仍为原参数，可用 %1 访问", "the module is at the old settings; reach it with %1"};
inline constexpr Message kAtNewSettings{"重启命令已发送，模块现为新参数，可用 %1 访问", "the restart was sent: the module is at the new settings; reach it with %1"};
inline constexpr Message kInSettingMode{"模块处于设置模式", "the module is in the setting mode"};
inline constexpr Message kSettingModeLeft{"已退出设置模式", "the setting mode was left"};
inline constexpr Message kMayBeInSettingMode{"模块可能处于设置模式", "the module may be in the setting mode"};
inline constexpr Message kSettingModeNotLeft{"未能退出设置模式，模块可能仍处于设置模式：%1", "the setting mode could not be left, the module may still be in it: %1"};
inline constexpr Message kTakeEffectAtRestart{"已写入的参数在模块下次重启后生效", "the values written take effect when the module next restarts"};

// Production.
inline constexpr Message kWaiting{"等待模块……", "waiting for a module ..."};
inline constexpr Message kModuleId{"模块 ID %1", "module id %1"};
inline constexpr Message kAlreadyDone{"模块 ID %1 已完成（已有 PASS 记录）", "module id %1 already done (it has a PASS row)"};
inline constexpr Message kPass{"========  PASS  ID %1  ========", "========  PASS  id %1  ========"};
inline constexpr Message kFail{"========  FAIL  ID %1：%2  ========", "========  FAIL  id %1: %2  ========"};
inline constexpr Message kUnplug{"请取下模块", "unplug the module"};
inline constexpr Message kStopping{"当前模块完成后结束", "ending after the current module"};
inline constexpr Message kSummary{"共 %1 个模块：%2 PASS，%3 FAIL", "%1 modules: %2 PASS, %3 FAIL"};
inline constexpr Message kCalibration{"校准：平均 %1，参考 %2，偏移 %3 -> %4", "calibration: average %1, reference %2, offset %3 -> %4"};
inline constexpr Message kCalibrationBeforeRun{"（本次运行前 %1）", " (%1 before this run)"};
inline constexpr Message kCalOutOfRange{"校准偏移 %1 超出 %2~%3，未写入", "calibration offset %1 outside %2 to %3, nothing written"};
inline constexpr Message kCalNotReached{"校准后平均 %1，与参考 %2 相差超过 0.1", "after calibration the average is %1, more than 0.1 from %2"};
inline constexpr Message kSensorError{"温度读数错误（传感器故障）", "the temperature reads the error mark (sensor fault)"};
inline constexpr Message kNoSimulator{"找不到模拟模块程序 tvk58-sim", "the simulated module tvk58-sim was not found"};
inline constexpr Message kSimulatorFailed{"模拟模块启动失败", "the simulated module did not start"};
inline constexpr Message kSimulatedUnit{"模拟模块 %1/%2：%3", "simulated module %1/%2: %3"};
inline constexpr Message kNeedLog{"请用 --log 指定记录文件", "name the log file with --log"};
inline constexpr Message kSettleNeedsReference{"--settle 需要 --reference-temperature", "--settle needs --reference-temperature"};
inline constexpr Message kSettleTimeoutAlone{"--settle-timeout 需要 --settle", "--settle-timeout needs --settle"};
inline constexpr Message kSettleTimeoutShort{"--settle-timeout %1 短于 --settle %2", "--settle-timeout %1 is shorter than --settle %2"};
inline constexpr Message kSettling{"等待读数稳定：±%1 °C 内保持 %2 秒……", "waiting for the reading to settle: within ±%1 °C for %2 s ..."};
inline constexpr Message kSettled{"读数已稳定：%1（%2 秒）", "the reading settled at %1 (after %2 s)"};
inline constexpr Message kNotSettled{"读数 %1 秒内未稳定（须在 ±%2 °C 内保持 %3 秒）", "the reading did not settle within %1 s (it must stay within ±%2 °C for %3 s)"};
inline constexpr Message kCannotOpenLog{"无法打开记录文件：%1", "cannot open the log: %1"};
inline constexpr Message kLogInUse{"正被另一个生产进程（PID %1）使用", "in use by another produce run (PID %1)"};
inline constexpr Message kLogIsLink{"是符号链接，请用 --log 给出它指向的文件", "a symbolic link: name the file it points to with --log"};
inline constexpr Message kNotALog{"第一行不是记录表头，不是生产记录", "its first line is not the log's header: not a production log"};
inline constexpr Message kSameDevice{"%1 与 %2 是同一个设备：%3", "%1 and %2 are the same device: %3"};
inline constexpr Message kShortLog{"记录文件为旧版表头（11 列）：继续按原列记录，不含追溯字段（原因代码、参考温度、配置文件、工位、操作员、串口等）；如需完整记录，请用 --log 指定新文件",
    "the log has the eleven columns of earlier versions: its rows go on in those columns, without the tracing fields (reason code, reference, profile, bench, operator, port, ...); name a new file with --log to have them"};
inline constexpr Message kNotLogged{"模块 ID %1 的结果（%2）未记录：%3，生产停止", "module id %1 (%2) is not logged: %3; the run stops"};
inline constexpr Message kRecordInStore{"（该记录已写入 %1，下次开始生产时补入记录文件）", " (its record is in %1; the next run adds it to the log)"};
inline constexpr Message kClaimLost{"结果库连接中断期间失去了对该模块的占用，另一工位已接手，未记录为 PASS", "the claim on the module was lost with the store's connection and another bench has taken it since: not recorded"};
inline constexpr Message kMendedStore{"记录文件中有 %1 行不在结果库中，已补入结果库：ID %2", "%1 rows of the log were not in the results store; added to it: id %2"};
inline constexpr Message kMendedLog{"结果库中有本工位的 %1 条记录不在记录文件中，已补入记录文件：ID %2", "%1 records of this bench in the results store were not in the log; added to it: id %2"};
inline constexpr Message kControlText{"%1 中含有控制字符（换行、制表符等），已拒绝：%2", "%1 holds a control character (a line break, a tab, ...), refused: %2"};
inline constexpr Message kUnitsSkipped{"跳过 %1 个模块（已完成或正在另一工位生产）", "%1 modules skipped (done before, or being done on another bench)"};
inline constexpr Message kProduceStopAsked{"收到中断信号：当前模块完成后结束（再按 Ctrl+C 立即结束）", "interrupt: ending after the current module (Ctrl+C again ends at once)"};
inline constexpr Message kInProgressElsewhere{"模块 ID %1 正在另一工位生产，跳过", "module id %1 is in progress on another bench; skipped"};

// The results store.
inline constexpr Message kOptDb{"结果库：SQLite 文件或 postgresql://用户@主机/库名（默认与 --log 同名的 .sqlite 文件）",
    "results store: an SQLite file or postgresql://user@host/dbname (default: the --log file's name with .sqlite)"};
inline constexpr Message kCannotOpenStore{"无法打开结果库：%1", "cannot open the results store: %1"};
inline constexpr Message kStoreFailed{"结果库出错：%1", "the results store failed: %1"};
inline constexpr Message kNoDriver{"缺少 Qt 的 %1 数据库驱动（软件包 %2）", "Qt's %1 database driver is not installed (package %2)"};
inline constexpr Message kNoStoreHere{"没有结果库", "there is no results store"};
inline constexpr Message kStoreNewer{"由更新版本的程序建立（表结构版本 %1，本程序为 %2），未改动", "made by a later version of this program (schema version %1, this one knows %2); left as it is"};
inline constexpr Message kNotAStore{"含有其他程序的表，不是结果库，未改动", "holds tables of another program: not a results store; left as it is"};
inline constexpr Message kStoreHardLinks{"此文件有 %1 个硬链接：同一个结果库只能有一个文件名（符号链接可以）", "the file has %1 hard links: one results store has one file name (a symbolic link will do)"};
inline constexpr Message kStoreReadOnly{"无法写入记录：%1", "cannot take records: %1"};
inline constexpr Message kStoreBusy{"结果库正被其他工位写入，等待（最多 %1 秒）……", "the results store is held by another writer; waiting (up to %1 s) ..."};
inline constexpr Message kStoreAway{"结果库连接中断（%1），正在重新连接（最多 %2 秒）……", "the results store cannot be reached (%1); connecting again (up to %2 s) ..."};
inline constexpr Message kStoreBack{"已重新连接结果库", "the results store is reached again"};
inline constexpr Message kDbIsLog{"--db 与 --log 是同一个文件：%1", "--db and --log name the same file: %1"};
inline constexpr Message kBadStoreUrl{"数据库地址无效：%1", "not a database address: %1"};
inline constexpr Message kPasswordInUrl{"地址中含有密码，已拒绝：命令行对本机所有用户可见，密码请放在 PGPASSWORD 或 ~/.pgpass 中：%1",
    "the address holds a password, refused: a command line is visible to every user of the PC, so the password goes in PGPASSWORD or ~/.pgpass: %1"};

// Report.
inline constexpr Message kOptReportId{"只列此模块 ID 的记录", "only the records of this module id"};
inline constexpr Message kOptSince{"从此日期（含）起，例如 2026-12-01 或 2026-12-01T08:00:00+08:00", "from this date on (included), for example 2026-12-01 or 2026-12-01T08:00:00+08:00"};
inline constexpr Message kOptUntil{"到此日期（含）为止", "up to this date (included)"};
inline constexpr Message kOptBench{"只列此工位的记录", "only the records of this bench"};
inline constexpr Message kOptResult{"只列 PASS 或 FAIL 的记录", "only PASS or only FAIL records"};
inline constexpr Message kOptReportCsv{"记录另存为 CSV 文件", "save the records as a CSV file"};
inline constexpr Message kNeedStore{"请用 --db 或 --log 指定结果库", "name the results store with --db or --log"};
inline constexpr Message kBadDate{"%1 应为日期（2026-12-01）或日期时间（2026-12-01T08:00:00+08:00）：%2", "%1 must be a date (2026-12-01) or a date and time (2026-12-01T08:00:00+08:00): %2"};
inline constexpr Message kDateInGap{"%1：本地时间 %2 不存在（时钟在此跳过）", "%1: %2 does not exist here (the clocks skip it)"};
inline constexpr Message kDateInOverlap{"%1：本地时间 %2 出现两次（时钟在此回拨），按第一次计：%3", "%1: %2 happens twice here (the clocks go back); the first is taken: %3"};
inline constexpr Message kBadResult{"--result 应为 PASS 或 FAIL：%1", "--result must be PASS or FAIL: %1"};
inline constexpr Message kRecordCount{"共 %1 条记录", "%1 records"};
inline constexpr Message kRecordsSaved{"已保存 %1 条记录到 %2", "%1 records saved to %2"};
// clang-format on
} // namespace msg

} // namespace tvk58::cli
