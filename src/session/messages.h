// Every text tvk58-cli says to its user, written in Chinese, its default language. The English
// of each is in the project's one translation file (translations/tvk58_en.ts), as the window's
// texts are, and comes with --lang en; scripts/update-translations.sh brings a new text into it.
#pragma once

#include <QString>
#include <QtGlobal>

namespace tvk58::cli {

// A text as written in the source: its Chinese, which is also what the translation looks up.
struct Message {
    // Not owned: it has to point at text that lives as long as the message, as the string literals
    // below do. It is also the lookup key, so changing a single character here loses the English
    // until the translation file has the new text.
    const char* source;
};

// English from here on (the translation built into the program), or Chinese again.
void SetEnglish(bool english);
// The language last set with SetEnglish, false at the start; the system's locale plays no part in
// it.
bool English();
// Looks the text up at the time of the call, so a string fetched before SetEnglish keeps its old
// language. A text with no translation comes back in Chinese.
QString Tr(const Message& message);
// Both languages on one line, for when the language asked for is itself what is wrong.
QString TrBoth(const Message& message);

namespace msg {
// clang-format off
// Program and options.
inline constexpr Message kAppDescription{QT_TRANSLATE_NOOP("tvk58-cli", "TVK58 模块命令行工具：读取、写入、备份、恢复、查找模块，修改通信参数并校验，批量生产。")};
// QT_TRANSLATE_NOOP leaves the literal as it is and marks it for Qt's extraction tool, which is
// why these can be constexpr. Its first argument has to equal kContext in messages.cpp; under
// another context the lookup finds nothing and the Chinese is shown even with English on.
inline constexpr Message kOptPort{QT_TRANSLATE_NOOP("tvk58-cli", "串口号，例如 COM3")};
inline constexpr Message kOptDevice{QT_TRANSLATE_NOOP("tvk58-cli", "串口设备路径，例如 /dev/ttyUSB0")};
// The default is part of the sentence, not a placeholder: a new default in the program needs this
// text and its translation changed too. The same goes for the other options that quote one.
inline constexpr Message kOptBaud{QT_TRANSLATE_NOOP("tvk58-cli", "波特率（默认 9600）")};
inline constexpr Message kOptParity{QT_TRANSLATE_NOOP("tvk58-cli", "校验：none、odd 或 even（默认 none）")};
inline constexpr Message kOptStop{QT_TRANSLATE_NOOP("tvk58-cli", "停止位：1 或 2（默认 1）")};
// 0 to 255 is wider than the 1 to 247 that Modbus gives to single stations and that the scan
// option below accepts; 0 is the broadcast address.
inline constexpr Message kOptStation{QT_TRANSLATE_NOOP("tvk58-cli", "站地址 0~255（默认 0，广播地址）")};
inline constexpr Message kOptTimeout{QT_TRANSLATE_NOOP("tvk58-cli", "应答超时，毫秒（默认 500）")};
inline constexpr Message kOptEcho{QT_TRANSLATE_NOOP("tvk58-cli", "适配器回波：auto（由第一次读取判断）、on 或 off（默认 auto）")};
inline constexpr Message kOptTrace{QT_TRANSLATE_NOOP("tvk58-cli", "在标准错误上逐帧显示收发及其判定（毫秒时间）")};
inline constexpr Message kOptStats{QT_TRANSLATE_NOOP("tvk58-cli", "结束时显示通讯统计")};
inline constexpr Message kOptJson{QT_TRANSLATE_NOOP("tvk58-cli", "以一个 JSON 文档输出")};
inline constexpr Message kOptLang{QT_TRANSLATE_NOOP("tvk58-cli", "提示语言：zh 或 en")};
inline constexpr Message kOptQuiet{QT_TRANSLATE_NOOP("tvk58-cli", "不显示进度，只显示错误和警告")};
inline constexpr Message kOptReadAll{QT_TRANSLATE_NOOP("tvk58-cli", "读取全部字段")};
inline constexpr Message kOptFindAll{QT_TRANSLATE_NOOP("tvk58-cli", "查找完每个串口，报告每个有应答的串口")};
// Two forms are described, a range A-B or a single number; kBadStations repeats both forms and the
// bounds, so the two texts change together.
inline constexpr Message kOptStations{QT_TRANSLATE_NOOP("tvk58-cli", "扫描总线，站号范围写在其后（A-B 或一个站号，默认 1-247）：按给出的通信参数逐个询问其 ID 和波特率")};
inline constexpr Message kOptDryRun{QT_TRANSLATE_NOOP("tvk58-cli", "只显示差异，不写入")};
inline constexpr Message kOptLatency{QT_TRANSLATE_NOOP("tvk58-cli", "每次尝试的延迟余量，毫秒（默认 100）")};
inline constexpr Message kOptNewStation{QT_TRANSLATE_NOOP("tvk58-cli", "新站地址")};
inline constexpr Message kOptNewBaud{QT_TRANSLATE_NOOP("tvk58-cli", "新波特率")};
inline constexpr Message kOptNewParity{QT_TRANSLATE_NOOP("tvk58-cli", "新校验：none、odd 或 even")};
inline constexpr Message kOptNewStop{QT_TRANSLATE_NOOP("tvk58-cli", "新停止位：1 或 2")};
inline constexpr Message kOptProfile{QT_TRANSLATE_NOOP("tvk58-cli", "配置文件（dump 生成的 JSON）")};
inline constexpr Message kOptLog{QT_TRANSLATE_NOOP("tvk58-cli", "记录文件（CSV）")};
inline constexpr Message kOptReference{QT_TRANSLATE_NOOP("tvk58-cli", "参考温度，用于校准")};
inline constexpr Message kOptTolerance{QT_TRANSLATE_NOOP("tvk58-cli", "校准后平均温度与参考温度允许的偏差，°C（默认 0.1）")};
// S is in seconds while the polling it mentions is in milliseconds. The band is the one
// --tolerance gives, so that option serves both the waiting and the check after calibration.
inline constexpr Message kOptSettle{QT_TRANSLATE_NOOP("tvk58-cli", "读数在 --tolerance 内保持 S 秒（趋势的稳定规则）后才校准，每 --poll 毫秒读一次")};
// The default follows --settle: 20 seconds of holding steady gives at most 60 seconds of waiting.
inline constexpr Message kOptSettleTimeout{QT_TRANSLATE_NOOP("tvk58-cli", "等待读数稳定的最长时间，秒（默认 --settle 的 3 倍）")};
inline constexpr Message kOptSamples{QT_TRANSLATE_NOOP("tvk58-cli", "校准时每次读取温度的次数（默认 10）")};
inline constexpr Message kOptStationAfter{QT_TRANSLATE_NOOP("tvk58-cli", "完成后设置的站地址")};
inline constexpr Message kOptAgain{QT_TRANSLATE_NOOP("tvk58-cli", "已通过的模块也重新配置")};
// K counts per port: K = 2 with three ports makes six simulated modules.
inline constexpr Message kOptSimulate{QT_TRANSLATE_NOOP("tvk58-cli", "演示：依次启动 K 个模拟模块（多个串口时每个串口 K 个）")};
inline constexpr Message kOptSimulateSameIds{QT_TRANSLATE_NOOP("tvk58-cli", "演示：各串口的模拟模块使用相同的 ID（默认各串口不同）")};
inline constexpr Message kOptRestartWait{QT_TRANSLATE_NOOP("tvk58-cli", "模块重启后等待其应答的时间，毫秒（默认 5000）")};
inline constexpr Message kOptBenchName{QT_TRANSLATE_NOOP("tvk58-cli", "记录中的工位名称（默认主机名）")};
inline constexpr Message kOptOperator{QT_TRANSLATE_NOOP("tvk58-cli", "记录中的操作员")};
// Milliseconds, unlike --interval and --settle, which take seconds: 300 here is 0.3 s.
inline constexpr Message kOptPoll{QT_TRANSLATE_NOOP("tvk58-cli", "等待模块时的查询间隔，毫秒（默认 300）")};
inline constexpr Message kOptInterval{QT_TRANSLATE_NOOP("tvk58-cli", "采样间隔，秒（例如 0.5）")};
inline constexpr Message kOptCount{QT_TRANSLATE_NOOP("tvk58-cli", "采样 N 次后结束（默认直到 Ctrl+C）")};
inline constexpr Message kOptCsv{QT_TRANSLATE_NOOP("tvk58-cli", "每次采样追加一行到 CSV 文件")};

// Help and the manual page: one description per command, the fields with what they take.
inline constexpr Message kHelpUsage{QT_TRANSLATE_NOOP("tvk58-cli", "用法：")};
inline constexpr Message kHelpOptions{QT_TRANSLATE_NOOP("tvk58-cli", "选项：")};
inline constexpr Message kHelpConnection{QT_TRANSLATE_NOOP("tvk58-cli", "连接选项（每个命令都可用）：")};
inline constexpr Message kHelpCommands{QT_TRANSLATE_NOOP("tvk58-cli", "命令：")};
inline constexpr Message kHelpFields{QT_TRANSLATE_NOOP("tvk58-cli", "字段：")};
inline constexpr Message kHelpExamples{QT_TRANSLATE_NOOP("tvk58-cli", "示例：")};
inline constexpr Message kHelpMore{QT_TRANSLATE_NOOP("tvk58-cli", "每个命令的说明：tvk58-cli 命令 --help")};
inline constexpr Message kHelpReadOnly{QT_TRANSLATE_NOOP("tvk58-cli", "只读")};
inline constexpr Message kHelpUnit{QT_TRANSLATE_NOOP("tvk58-cli", "单位 %1")};
inline constexpr Message kOptHelp{QT_TRANSLATE_NOOP("tvk58-cli", "显示帮助")};
inline constexpr Message kOptVersion{QT_TRANSLATE_NOOP("tvk58-cli", "显示版本")};
inline constexpr Message kCmdRead{QT_TRANSLATE_NOOP("tvk58-cli", "读取字段，每个字段一行 字段=值；传感器故障时退出码为 3。")};
// Tells the user that a bad value is found before the port is opened, so one wrong item means
// nothing has been sent. A change to that order would make this text untrue.
inline constexpr Message kCmdWrite{QT_TRANSLATE_NOOP("tvk58-cli", "写入设置，每项 字段=值；所有值在打开串口前检查，写入后回读，输出模块保存的值。")};
inline constexpr Message kCmdDump{QT_TRANSLATE_NOOP("tvk58-cli", "把模块的全部设置保存为 JSON 配置文件。")};
inline constexpr Message kCmdRestore{QT_TRANSLATE_NOOP("tvk58-cli", "把配置文件写回模块：显示差异，只写入不同的值，再全部回读校验。")};
// Describes two different searches in one text: the plain one varies the line settings and ends at
// the first module, while --stations keeps the given settings and varies the station number.
inline constexpr Message kCmdFind{QT_TRANSLATE_NOOP("tvk58-cli", "在串口表的每个串口（或给出的串口）上同时查找模块，逐一尝试模块的波特率、校验和停止位；找到第一个模块即结束其他串口的查找。--stations：在给出的串口和通信参数下逐个询问站号，列出每个应答的站号及其 ID 和波特率，冲突（同一站号多个模块、乱码）单独说明。")};
inline constexpr Message kCmdSetLine{QT_TRANSLATE_NOOP("tvk58-cli", "修改站地址和通信参数，重启模块，并按新参数校验它的 ID。")};
inline constexpr Message kCmdProduce{QT_TRANSLATE_NOOP("tvk58-cli", "批量生产：逐个模块写入配置文件、可选校准和修改站地址，每个模块记录一行 CSV（PASS 或 FAIL），并存入结果库（SQLite 文件或多个工位共用的 PostgreSQL 库）；结果库中已 PASS 或正在另一工位生产的模块跳过。多次给出 --port 或 --device 时各串口同时生产，记录同一文件。")};
// Names the three default fields as a user would type them, so a change to the defaults or to a
// field's name has to reach this text.
inline constexpr Message kCmdWatch{QT_TRANSLATE_NOOP("tvk58-cli", "按间隔采样字段（默认 temperature、module-temperature、resistance），每次采样一行（--json：每行一个 JSON 对象）；无应答的采样也记一行，继续采样。")};
inline constexpr Message kCmdReport{QT_TRANSLATE_NOOP("tvk58-cli", "列出结果库中的记录（由旧到新），可按模块 ID、日期、工位和结果筛选；输出为表格，--json 时为 records，--csv 时另存为 CSV 文件。")};
// The five words in brackets stand in English within the Chinese sentence because they name the
// states as printed; renaming a state means renaming it here.
inline constexpr Message kCmdPorts{QT_TRANSLATE_NOOP("tvk58-cli", "列出串口表中的每个串口：设备、固定名称（/dev/serial/by-id）及能否打开（ok、busy、no-permission、missing、failed）。")};
inline constexpr Message kExit0{QT_TRANSLATE_NOOP("tvk58-cli", "成功")};
// Covers files as well as typing mistakes: ReadRegularFile and CheckSaveTarget refuse a file with
// this status.
inline constexpr Message kExit1{QT_TRANSLATE_NOOP("tvk58-cli", "用法错误：未知命令、选项或字段，格式错误的值或配置文件，串口不支持的波特率，未知的 --lang，无法使用的文件")};
inline constexpr Message kExit2{QT_TRANSLATE_NOOP("tvk58-cli", "无应答、超时或从未收到有效帧")};
inline constexpr Message kExit3{QT_TRANSLATE_NOOP("tvk58-cli", "模块拒绝（Modbus 异常）、值被拒绝、校验失败或传感器故障")};
inline constexpr Message kExit4{QT_TRANSLATE_NOOP("tvk58-cli", "串口无法打开（不在串口表中、被占用、无权限、设备不存在）或已断开")};
// Named after the commonest case but covers the others by the same sum: SIGINT is 2, so 128 + 2 =
// 130; SIGHUP gives 128 + 1 = 129 and SIGTERM 128 + 15 = 143.
inline constexpr Message kExit130{QT_TRANSLATE_NOOP("tvk58-cli", "被信号中断：128 + 信号编号（Ctrl+C 130、SIGHUP 129、SIGTERM 143）")};

// Usage.
inline constexpr Message kUnknownCommand{QT_TRANSLATE_NOOP("tvk58-cli", "未知命令：%1")};
inline constexpr Message kNoCommand{QT_TRANSLATE_NOOP("tvk58-cli", "请给出命令，见 --help")};
inline constexpr Message kBadPort{QT_TRANSLATE_NOOP("tvk58-cli", "串口号无效：%1")};
inline constexpr Message kNoPort{QT_TRANSLATE_NOOP("tvk58-cli", "请用 --port 或 --device 指定串口")};
inline constexpr Message kBadBaud{QT_TRANSLATE_NOOP("tvk58-cli", "波特率应为正整数：%1")};
// %3 takes the list of rates that would work, so the user can choose again without another try.
inline constexpr Message kBaudNotTaken{QT_TRANSLATE_NOOP("tvk58-cli", "%1 %2：串口不支持该波特率，可用：%3")};
inline constexpr Message kUnknownOption{QT_TRANSLATE_NOOP("tvk58-cli", "未知选项：%1，见 --help")};
inline constexpr Message kMissingValue{QT_TRANSLATE_NOOP("tvk58-cli", "%1 缺少值，见 --help")};
inline constexpr Message kBadParity{QT_TRANSLATE_NOOP("tvk58-cli", "校验应为 none、odd 或 even：%1")};
inline constexpr Message kBadStop{QT_TRANSLATE_NOOP("tvk58-cli", "停止位应为 1 或 2：%1")};
inline constexpr Message kBadNumber{QT_TRANSLATE_NOOP("tvk58-cli", "%1 应为数值：%2")};
// Takes the bounds before the value: with 1, 10 and 12 for %2, %3 and %4 it says that a whole
// number from 1 to 10 was expected and 12 was given.
inline constexpr Message kBadWholeNumber{QT_TRANSLATE_NOOP("tvk58-cli", "%1 应为 %2~%3 的整数：%4")};
inline constexpr Message kPortAndDevice{QT_TRANSLATE_NOOP("tvk58-cli", "--port 与 --device 只能给出一个")};
inline constexpr Message kOptionTwice{QT_TRANSLATE_NOOP("tvk58-cli", "%1 给出了不同的值：%2")};
// Suited to TrBoth, as no valid language has been chosen at this point. One arg() call fills %1 in
// both halves of the joined line, because QString::arg replaces each occurrence of the
// lowest-numbered placeholder.
inline constexpr Message kBadLang{QT_TRANSLATE_NOOP("tvk58-cli", "--lang 应为 zh 或 en：%1")};
// Has no placeholder, unlike its neighbours; an arg() call on it would change nothing and make Qt
// print a warning.
inline constexpr Message kBadStation{QT_TRANSLATE_NOOP("tvk58-cli", "站地址应为0~255的整数")};
inline constexpr Message kBadEcho{QT_TRANSLATE_NOOP("tvk58-cli", "--echo 应为 auto、on 或 off：%1")};
inline constexpr Message kUnknownField{QT_TRANSLATE_NOOP("tvk58-cli", "未知字段：%1")};
inline constexpr Message kNotWritable{QT_TRANSLATE_NOOP("tvk58-cli", "字段不可写：%1")};
inline constexpr Message kNotAssignment{QT_TRANSLATE_NOOP("tvk58-cli", "应为 字段=值：%1")};
inline constexpr Message kNothingToRead{QT_TRANSLATE_NOOP("tvk58-cli", "请给出字段或 --all")};
inline constexpr Message kNothingToSet{QT_TRANSLATE_NOOP("tvk58-cli", "请给出 --new-station、--new-baud、--new-parity 或 --new-stop")};
inline constexpr Message kOneFile{QT_TRANSLATE_NOOP("tvk58-cli", "请给出一个文件")};
inline constexpr Message kTooManyPorts{QT_TRANSLATE_NOOP("tvk58-cli", "串口表已满")};

// Line and module.
inline constexpr Message kOpenFailed{QT_TRANSLATE_NOOP("tvk58-cli", "串口打开失败：%1")};
// %3 stands in two places, the environment variable and the configuration file, and one argument
// fills both. %1 is the port asked for and %2 what the table holds now.
inline constexpr Message kPortNotMapped{QT_TRANSLATE_NOOP("tvk58-cli", "串口表中没有 %1（串口表现有 %2）；可用环境变量 TVK58_PORTS（例如 TVK58_PORTS=%3=/dev/ttyUSB0，替换整个串口表）或 ~/.config/tvk58/tvk58.conf 的 [Ports] 段（%3=/dev/ttyUSB0）修改，或用 --device 直接给出设备")};
inline constexpr Message kEmptyMap{QT_TRANSLATE_NOOP("tvk58-cli", "无")};
// $USER is left as it stands for the user's own shell to expand. Logging in again is part of the
// advice because a running session keeps the groups it started with.
inline constexpr Message kNoPermission{QT_TRANSLATE_NOOP("tvk58-cli", "无权打开串口：%1（把用户加入 dialout 组：sudo adduser $USER dialout，注销后重新登录生效）")};
inline constexpr Message kPortMissing{QT_TRANSLATE_NOOP("tvk58-cli", "串口设备不存在：%1")};
inline constexpr Message kSensorFault{QT_TRANSLATE_NOOP("tvk58-cli", "%1：传感器故障（读数为错误标记）")};
// The process comes first here and the port second, whereas kPortBusy has the port as %1;
// switching between the two means changing the arguments as well.
inline constexpr Message kPortBusyBy{QT_TRANSLATE_NOOP("tvk58-cli", "串口被占用（进程 %1）：%2")};
inline constexpr Message kPortBusy{QT_TRANSLATE_NOOP("tvk58-cli", "串口被占用：%1")};
inline constexpr Message kSpeedUnsupported{QT_TRANSLATE_NOOP("tvk58-cli", "PC端不支持该波特率：%1")};
inline constexpr Message kSeveralModules{QT_TRANSLATE_NOOP("tvk58-cli", "多个模块应答站地址 0；请用 --station 指定其一，或用 find --stations 列出它们")};
inline constexpr Message kNoReply{QT_TRANSLATE_NOOP("tvk58-cli", "%1：模块无应答")};
// For bytes that came in but made no valid reply, as against the silence of kNoReply. %2 goes
// inside brackets, so it wants a short phrase such as the kBrought texts that follow.
inline constexpr Message kBadReply{QT_TRANSLATE_NOOP("tvk58-cli", "%1：无有效应答（%2）")};
inline constexpr Message kBroughtEcho{QT_TRANSLATE_NOOP("tvk58-cli", "只收到适配器回波")};
inline constexpr Message kBroughtBadCrc{QT_TRANSLATE_NOOP("tvk58-cli", "收到 %1 字节，校验错误")};
inline constexpr Message kBroughtStation{QT_TRANSLATE_NOOP("tvk58-cli", "收到站地址 %1 的帧")};
inline constexpr Message kBroughtLength{QT_TRANSLATE_NOOP("tvk58-cli", "收到长度不符的帧")};
inline constexpr Message kBroughtOther{QT_TRANSLATE_NOOP("tvk58-cli", "收到其他功能码的帧")};
// Begins with a comma: it continues another kBrought phrase and cannot stand alone.
inline constexpr Message kBroughtAutoSend{QT_TRANSLATE_NOOP("tvk58-cli", "，模块可能开启了自动发送")};
// No space or bracket stands before %1, so the piece put there has to bring its own, as
// kBroadcastHint and kStationAsked do. The checks are listed in the order the user should try
// them.
inline constexpr Message kNoReplyChecks{QT_TRANSLATE_NOOP("tvk58-cli", "（请依次检查：波特率和校验（tvk58-cli find 可查找）、站地址%1、A/B 接线、终端电阻、适配器回波 --echo）")};
inline constexpr Message kBroadcastHint{QT_TRANSLATE_NOOP("tvk58-cli", "（0 只能找到总线上唯一的模块，其他厂家的模块可能不应答广播地址，请用 --station 指定）")};
inline constexpr Message kStationAsked{QT_TRANSLATE_NOOP("tvk58-cli", "（当前 %1）")};
// What was read comes before what was expected: 5 written and 4 read back needs 4 as %2 and 5 as
// %3. kMismatch further down keeps the same order.
inline constexpr Message kReadBackMismatch{QT_TRANSLATE_NOOP("tvk58-cli", "%1：写入后回读 %2，应为 %3")};
inline constexpr Message kPortLost{QT_TRANSLATE_NOOP("tvk58-cli", "%1：串口已断开")};
inline constexpr Message kWriteFailed{QT_TRANSLATE_NOOP("tvk58-cli", "%1：发送失败")};
inline constexpr Message kException{QT_TRANSLATE_NOOP("tvk58-cli", "%1：模块拒绝，%2")};
// English only: in Chinese the exception is named by the window's monitor line (ExceptionLine).
inline constexpr Message kExceptionEn{QT_TRANSLATE_NOOP("tvk58-cli", "异常 %1（%2），功能码 %3")};
// The echo here is the module's reply, which in a Modbus write repeats the request, not the
// adapter's echo that --echo is about. A reply that differs leaves the write unconfirmed; it does
// not show that the old value is still there.
inline constexpr Message kEchoMismatch{QT_TRANSLATE_NOOP("tvk58-cli", "%1：回显不符，写入未确认")};
// Ends by saying that nothing was sent, so it fits refusals made before the request goes out. %2
// is the reason, for which the kRefused texts below are worded.
inline constexpr Message kRefused{QT_TRANSLATE_NOOP("tvk58-cli", "%1：%2，未发送")};
// The step is written into the text, hence one message for whole numbers and another for tenths.
// It matters because a value within the range can still be refused: 0.5 lies between steps of 1,
// and -12.85 between steps of 0.1.
inline constexpr Message kRefusedRangeWhole{QT_TRANSLATE_NOOP("tvk58-cli", "取值范围 %1 ~ %2，步长 1")};
inline constexpr Message kRefusedRangeTenths{QT_TRANSLATE_NOOP("tvk58-cli", "取值范围 %1 ~ %2，步长 0.1")};
inline constexpr Message kRefusedNumber{QT_TRANSLATE_NOOP("tvk58-cli", "不是数字")};
inline constexpr Message kRefusedEntry{QT_TRANSLATE_NOOP("tvk58-cli", "可选：%1")};
inline constexpr Message kNoEntry{QT_TRANSLATE_NOOP("tvk58-cli", "无此项")};
inline constexpr Message kErrorWord{QT_TRANSLATE_NOOP("tvk58-cli", "错误")};

// Profiles.
inline constexpr Message kCannotWrite{QT_TRANSLATE_NOOP("tvk58-cli", "无法写入文件：%1")};
inline constexpr Message kCannotRead{QT_TRANSLATE_NOOP("tvk58-cli", "无法读取文件：%1")};
// A reason without a subject, meant to follow a path and a colon. CheckSaveTarget, ReadRegularFile
// and OpenAppendFile share it.
inline constexpr Message kNotRegularFile{QT_TRANSLATE_NOOP("tvk58-cli", "不是普通文件（设备、管道或目录）")};
// %1 is a whole number of mebibytes: the profile limit of 1048576 bytes is shown as 1.
inline constexpr Message kFileTooLarge{QT_TRANSLATE_NOOP("tvk58-cli", "大于 %1 MiB")};
// FileErrorText also gives this for a file-size limit and a used-up quota, so the disk itself may
// still have room.
inline constexpr Message kDiskFull{QT_TRANSLATE_NOOP("tvk58-cli", "磁盘已满")};
inline constexpr Message kBadProfile{QT_TRANSLATE_NOOP("tvk58-cli", "配置文件无效：%1")};
// The version expected comes first and the one found second.
inline constexpr Message kBadProfileVersion{QT_TRANSLATE_NOOP("tvk58-cli", "配置文件版本应为 %1：%2")};
inline constexpr Message kMissing{QT_TRANSLATE_NOOP("tvk58-cli", "缺少")};
inline constexpr Message kDumped{QT_TRANSLATE_NOOP("tvk58-cli", "已保存 %1 个字段到 %2")};
inline constexpr Message kDifference{QT_TRANSLATE_NOOP("tvk58-cli", "%1：%2 -> %3")};
inline constexpr Message kNoDifference{QT_TRANSLATE_NOOP("tvk58-cli", "模块与配置文件一致")};
inline constexpr Message kSkipped{QT_TRANSLATE_NOOP("tvk58-cli", "%1：配置文件中无值，跳过")};
inline constexpr Message kMismatch{QT_TRANSLATE_NOOP("tvk58-cli", "%1：回读 %2，应为 %3")};
inline constexpr Message kRestored{QT_TRANSLATE_NOOP("tvk58-cli", "已写入 %1 个字段，回读一致")};
inline constexpr Message kVerifyFailed{QT_TRANSLATE_NOOP("tvk58-cli", "回读不一致")};
// Until the restart the module goes on answering at its old settings, so a user who switches to
// the new ones too early gets no reply.
inline constexpr Message kLineLater{QT_TRANSLATE_NOOP("tvk58-cli", "通信参数在模块重启后生效")};

// Find.
inline constexpr Message kNotFound{QT_TRANSLATE_NOOP("tvk58-cli", "未找到模块")};
inline constexpr Message kSearching{QT_TRANSLATE_NOOP("tvk58-cli", "查找 %1 ……")};
inline constexpr Message kPortSilent{QT_TRANSLATE_NOOP("tvk58-cli", "%1 在所有通信参数下均无应答")};
// Explains a module whose saved station number gets no answer: the number is stored but not in
// use, and for now the module is reached through the broadcast address.
inline constexpr Message kStationNotInForce{QT_TRANSLATE_NOOP("tvk58-cli", "站地址 %1 已保存，尚未生效（模块重启后生效），现只应答广播地址")};

// The bus scan (find --stations).
inline constexpr Message kBadStations{QT_TRANSLATE_NOOP("tvk58-cli", "站号范围应为 1~247，如 1-247 或 7：%1")};
inline constexpr Message kOneStationRange{QT_TRANSLATE_NOOP("tvk58-cli", "--stations 只接受一个站号范围：%1")};
inline constexpr Message kScanning{QT_TRANSLATE_NOOP("tvk58-cli", "扫描站号 %1（%2，%3）……")};
inline constexpr Message kStationModule{QT_TRANSLATE_NOOP("tvk58-cli", "站号 %1：模块，ID %2，%3 bit/s")};
inline constexpr Message kStationException{QT_TRANSLATE_NOOP("tvk58-cli", "站号 %1：有应答，但不是本模块的应答方式（异常响应）")};
// A garbled answer is reported but not counted as a module, since two modules sharing a number can
// spoil each other's frames.
inline constexpr Message kStationCollision{QT_TRANSLATE_NOOP("tvk58-cli", "站号 %1：冲突，多个应答或乱码（可能有两个模块使用同一站号），未当作模块")};
// Silent stations are not given a figure of their own: 247 asked with 2 modules, 1 collision and 1
// other answer leaves 243 that said nothing.
inline constexpr Message kScanDone{QT_TRANSLATE_NOOP("tvk58-cli", "扫描了 %1 个站号：%2 个模块，%3 个冲突，%4 个其他应答")};
// Describes a stop in two stages, where the first Ctrl+C lets the request in hand finish and the
// second ends at once. kWatchStopping, kStopAsked and kProduceStopAsked make the same promise for
// a sample, an exchange and a whole module.
inline constexpr Message kScanStopping{QT_TRANSLATE_NOOP("tvk58-cli", "收到中断信号：当前请求完成后停止扫描（再按 Ctrl+C 立即结束）")};
inline constexpr Message kNoStationModule{QT_TRANSLATE_NOOP("tvk58-cli", "站号 %1 中未找到模块")};

// Watch.
inline constexpr Message kNeedInterval{QT_TRANSLATE_NOOP("tvk58-cli", "请用 --interval 给出采样间隔（秒）")};
// The bounds run from one millisecond to one day, 24 × 3600 = 86400 seconds.
inline constexpr Message kBadInterval{QT_TRANSLATE_NOOP("tvk58-cli", "--interval 应为 0.001~86400 秒：%1")};
// Worded to follow a path, as the linkText of OpenAppendFile does. kLogIsLink says the same with
// --log, since the advice has to name the option the user typed.
inline constexpr Message kCsvIsLink{QT_TRANSLATE_NOOP("tvk58-cli", "是符号链接，请用 --csv 给出它指向的文件")};
// Rows added under another header would put values into the wrong columns; %1 is the place for
// what the first line holds.
inline constexpr Message kNotThisCsv{QT_TRANSLATE_NOOP("tvk58-cli", "第一行不是这些字段的表头：%1")};
inline constexpr Message kCsvNotWritten{QT_TRANSLATE_NOOP("tvk58-cli", "采样未写入 CSV：%1，采样结束")};
// With an interval of 1000 ms, a sample that takes 1300 ms is followed by the next one
// immediately, with no wait for a later tick.
inline constexpr Message kOverran{QT_TRANSLATE_NOOP("tvk58-cli", "一次采样超过了下一次的开始时间（用时 %1 ms，间隔 %2 ms）：超时的采样结束后立即开始下一次")};
inline constexpr Message kWatchStopping{QT_TRANSLATE_NOOP("tvk58-cli", "收到中断信号：当前采样完成后结束（再按 Ctrl+C 立即结束）")};
// Takes five figures where kWatchSummary takes four, and they shift: %3 is the partly answered
// samples here but the unanswered ones there. With 10 samples, 7 complete, 2 partial and 1
// unanswered make up the total; the last figure is about time and not part of that sum.
inline constexpr Message kWatchSummaryPartial{QT_TRANSLATE_NOOP("tvk58-cli", "共 %1 次采样：%2 次应答完整，%3 次部分应答，%4 次无应答，%5 次超过间隔")};
inline constexpr Message kWatchSummary{QT_TRANSLATE_NOOP("tvk58-cli", "共 %1 次采样：%2 次有应答，%3 次无应答，%4 次超过间隔")};
inline constexpr Message kNoSampleAnswered{QT_TRANSLATE_NOOP("tvk58-cli", "没有一次采样得到应答")};

// Set-line.
inline constexpr Message kLineOld{QT_TRANSLATE_NOOP("tvk58-cli", "原参数：站地址 %1，%2 %3 %4")};
inline constexpr Message kLineNew{QT_TRANSLATE_NOOP("tvk58-cli", "新参数：站地址 %1，%2 %3 %4")};
inline constexpr Message kLineVerified{QT_TRANSLATE_NOOP("tvk58-cli", "模块已按新参数应答，ID %1")};
inline constexpr Message kLineNotVerified{QT_TRANSLATE_NOOP("tvk58-cli", "模块未按新参数应答，串口已关闭")};
// An answer at the new settings is not proof enough: with several modules on the bus another one
// may be replying, which the ID shows.
inline constexpr Message kOtherModule{QT_TRANSLATE_NOOP("tvk58-cli", "新参数下应答的模块 ID %1 不是原模块 %2")};
inline constexpr Message kNewSpeedUnsupported{QT_TRANSLATE_NOOP("tvk58-cli", "PC端不支持该波特率，无法校验：%1")};

// Ctrl+C during restore and set-line.
inline constexpr Message kStopAsked{QT_TRANSLATE_NOOP("tvk58-cli", "收到中断信号：当前通信完成后停止（再按 Ctrl+C 立即结束）")};
inline constexpr Message kInterrupted{QT_TRANSLATE_NOOP("tvk58-cli", "已中断")};
inline constexpr Message kEndedAtOnce{QT_TRANSLATE_NOOP("tvk58-cli", "再次中断，已立即结束")};
inline constexpr Message kNothingWritten{QT_TRANSLATE_NOOP("tvk58-cli", "未写入任何值")};
inline constexpr Message kWrittenList{QT_TRANSLATE_NOOP("tvk58-cli", "已写入（%1）：%2")};
// A third state between written and not written: the request went out but no confirmation came
// back, so the module may hold either value. As in its two neighbours, %1 is the count and %2 the
// names.
inline constexpr Message kUnconfirmedList{QT_TRANSLATE_NOOP("tvk58-cli", "已发送，未收到确认（%1）：%2")};
inline constexpr Message kNotWrittenList{QT_TRANSLATE_NOOP("tvk58-cli", "未写入（%1）：%2")};
// This and kAtNewSettings divide at the restart command: before it the module is reached at the
// old settings, after it at the new ones. %1 is how to reach it.
inline constexpr Message kAtOldSettings{QT_TRANSLATE_NOOP("tvk58-cli", "模块仍为原参数，可用 %1 访问")};
inline constexpr Message kAtNewSettings{QT_TRANSLATE_NOOP("tvk58-cli", "重启命令已发送，模块现为新参数，可用 %1 访问")};
inline constexpr Message kInSettingMode{QT_TRANSLATE_NOOP("tvk58-cli", "模块处于设置模式")};
inline constexpr Message kSettingModeLeft{QT_TRANSLATE_NOOP("tvk58-cli", "已退出设置模式")};
// Weaker than kInSettingMode on purpose of meaning: it fits the case where the mode is not known
// for sure, and should not be swapped with the definite text.
inline constexpr Message kMayBeInSettingMode{QT_TRANSLATE_NOOP("tvk58-cli", "模块可能处于设置模式")};
inline constexpr Message kSettingModeNotLeft{QT_TRANSLATE_NOOP("tvk58-cli", "未能退出设置模式，模块可能仍处于设置模式：%1")};
// An interruption does not undo what was written: those values wait in the module and come into
// force whenever it next restarts.
inline constexpr Message kTakeEffectAtRestart{QT_TRANSLATE_NOOP("tvk58-cli", "已写入的参数在模块下次重启后生效")};

// Production.
inline constexpr Message kWaiting{QT_TRANSLATE_NOOP("tvk58-cli", "等待模块……")};
inline constexpr Message kModuleId{QT_TRANSLATE_NOOP("tvk58-cli", "模块 ID %1")};
inline constexpr Message kAlreadyDone{QT_TRANSLATE_NOOP("tvk58-cli", "模块 ID %1 已完成（已有 PASS 记录）")};
inline constexpr Message kPass{QT_TRANSLATE_NOOP("tvk58-cli", "========  PASS  ID %1  ========")};
inline constexpr Message kFail{QT_TRANSLATE_NOOP("tvk58-cli", "========  FAIL  ID %1：%2  ========")};
inline constexpr Message kUnplug{QT_TRANSLATE_NOOP("tvk58-cli", "请取下模块")};
inline constexpr Message kStopping{QT_TRANSLATE_NOOP("tvk58-cli", "当前模块完成后结束")};
// The total is the sum of the two results, for example 12 modules with 11 PASS and 1 FAIL; skipped
// modules have their own line in kUnitsSkipped.
inline constexpr Message kSummary{QT_TRANSLATE_NOOP("tvk58-cli", "共 %1 个模块：%2 PASS，%3 FAIL")};
// The two offsets stand as before and after, and the average is the one measured against the
// reference. kCalibrationBeforeRun is a bracketed addition for the offset the module had when the
// run began.
inline constexpr Message kCalibration{QT_TRANSLATE_NOOP("tvk58-cli", "校准：平均 %1，参考 %2，偏移 %3 -> %4")};
inline constexpr Message kCalibrationBeforeRun{QT_TRANSLATE_NOOP("tvk58-cli", "（本次运行前 %1）")};
inline constexpr Message kCalOutOfRange{QT_TRANSLATE_NOOP("tvk58-cli", "校准偏移 %1 超出 %2~%3，未写入")};
// With an average of 25.3, a reference of 25.0 and a tolerance of 0.1, the difference of 0.3 is
// too large.
inline constexpr Message kCalNotReached{QT_TRANSLATE_NOOP("tvk58-cli", "校准后平均 %1，与参考 %2 相差超过 %3")};
inline constexpr Message kSensorError{QT_TRANSLATE_NOOP("tvk58-cli", "温度读数错误（传感器故障）")};
inline constexpr Message kNoSimulator{QT_TRANSLATE_NOOP("tvk58-cli", "找不到模拟模块程序 tvk58-sim")};
inline constexpr Message kSimulatorFailed{QT_TRANSLATE_NOOP("tvk58-cli", "模拟模块启动失败")};
inline constexpr Message kSimulatedUnit{QT_TRANSLATE_NOOP("tvk58-cli", "模拟模块 %1/%2：%3")};
inline constexpr Message kNeedLog{QT_TRANSLATE_NOOP("tvk58-cli", "请用 --log 指定记录文件")};
inline constexpr Message kSettleNeedsReference{QT_TRANSLATE_NOOP("tvk58-cli", "--settle 需要 --reference-temperature")};
inline constexpr Message kSettleTimeoutAlone{QT_TRANSLATE_NOOP("tvk58-cli", "--settle-timeout 需要 --settle")};
// Such a wait could not succeed: a reading cannot be seen to hold for 60 seconds when the waiting
// ends after 30.
inline constexpr Message kSettleTimeoutShort{QT_TRANSLATE_NOOP("tvk58-cli", "--settle-timeout %1 短于 --settle %2")};
inline constexpr Message kSettling{QT_TRANSLATE_NOOP("tvk58-cli", "等待读数稳定：±%1 °C 内保持 %2 秒……")};
inline constexpr Message kSettled{QT_TRANSLATE_NOOP("tvk58-cli", "读数已稳定：%1（%2 秒）")};
// The arguments are not in the order of kSettling: the time waited comes first, then the band,
// then the seconds it had to hold.
inline constexpr Message kNotSettled{QT_TRANSLATE_NOOP("tvk58-cli", "读数 %1 秒内未稳定（须在 ±%2 °C 内保持 %3 秒）")};
inline constexpr Message kCannotOpenLog{QT_TRANSLATE_NOOP("tvk58-cli", "无法打开记录文件：%1")};
inline constexpr Message kLogInUse{QT_TRANSLATE_NOOP("tvk58-cli", "正被另一个生产进程（PID %1）使用")};
inline constexpr Message kLogIsLink{QT_TRANSLATE_NOOP("tvk58-cli", "是符号链接，请用 --log 给出它指向的文件")};
inline constexpr Message kNotALog{QT_TRANSLATE_NOOP("tvk58-cli", "第一行不是记录表头，不是生产记录")};
inline constexpr Message kSameDevice{QT_TRANSLATE_NOOP("tvk58-cli", "%1 与 %2 是同一个设备：%3")};
// A warning and not a refusal: recording goes on in the columns the file already has, and the
// fields it has no column for are left out.
inline constexpr Message kShortLog{QT_TRANSLATE_NOOP("tvk58-cli", "记录文件为旧版表头（11 列）：继续按原列记录，不含追溯字段（原因代码、参考温度、配置文件、工位、操作员、串口等）；如需完整记录，请用 --log 指定新文件")};
// Production stops here because a module finished without a record could not be traced later.
// kRecordInStore is added when the store already has the result and just the log lacks it.
inline constexpr Message kNotLogged{QT_TRANSLATE_NOOP("tvk58-cli", "模块 ID %1 的结果（%2）未记录：%3，生产停止")};
inline constexpr Message kRecordInStore{QT_TRANSLATE_NOOP("tvk58-cli", "（该记录已写入 %1，下次开始生产时补入记录文件）")};
// Another bench has taken the module over, so a PASS from this one could contradict the result
// recorded there.
inline constexpr Message kClaimLost{QT_TRANSLATE_NOOP("tvk58-cli", "结果库连接中断期间失去了对该模块的占用，另一工位已接手，未记录为 PASS")};
// The repair goes both ways: this text is for log rows missing from the store, kMendedLog for
// store records missing from the log. The second speaks of this bench's records, as a shared store
// also holds those of other benches.
inline constexpr Message kMendedStore{QT_TRANSLATE_NOOP("tvk58-cli", "记录文件中有 %1 行不在结果库中，已补入结果库：ID %2")};
inline constexpr Message kMendedLog{QT_TRANSLATE_NOOP("tvk58-cli", "结果库中有本工位的 %1 条记录不在记录文件中，已补入记录文件：ID %2")};
inline constexpr Message kControlText{QT_TRANSLATE_NOOP("tvk58-cli", "%1 中含有控制字符（换行、制表符等），已拒绝：%2")};
inline constexpr Message kUnitsSkipped{QT_TRANSLATE_NOOP("tvk58-cli", "跳过 %1 个模块（已完成或正在另一工位生产）")};
inline constexpr Message kProduceStopAsked{QT_TRANSLATE_NOOP("tvk58-cli", "收到中断信号：当前模块完成后结束（再按 Ctrl+C 立即结束）")};
inline constexpr Message kInProgressElsewhere{QT_TRANSLATE_NOOP("tvk58-cli", "模块 ID %1 正在另一工位生产，跳过")};

// The results store.
inline constexpr Message kOptDb{QT_TRANSLATE_NOOP("tvk58-cli", "结果库：SQLite 文件或 postgresql://用户@主机/库名（默认与 --log 同名的 .sqlite 文件）")};
inline constexpr Message kCannotOpenStore{QT_TRANSLATE_NOOP("tvk58-cli", "无法打开结果库：%1")};
inline constexpr Message kStoreFailed{QT_TRANSLATE_NOOP("tvk58-cli", "结果库出错：%1")};
inline constexpr Message kNoDriver{QT_TRANSLATE_NOOP("tvk58-cli", "缺少 Qt 的 %1 数据库驱动（软件包 %2）")};
inline constexpr Message kNoStoreHere{QT_TRANSLATE_NOOP("tvk58-cli", "没有结果库")};
// The version found comes first and the program's own second. The store is left unchanged, since
// an older program cannot know what the newer tables mean.
inline constexpr Message kStoreNewer{QT_TRANSLATE_NOOP("tvk58-cli", "由更新版本的程序建立（表结构版本 %1，本程序为 %2），未改动")};
inline constexpr Message kNotAStore{QT_TRANSLATE_NOOP("tvk58-cli", "含有其他程序的表，不是结果库，未改动")};
// SQLite names its journal after the database's file name, so two hard links to one file would
// lead to two journals. A symbolic link is fine because it resolves to the one real name.
inline constexpr Message kStoreHardLinks{QT_TRANSLATE_NOOP("tvk58-cli", "此文件有 %1 个硬链接：同一个结果库只能有一个文件名（符号链接可以）")};
inline constexpr Message kStoreReadOnly{QT_TRANSLATE_NOOP("tvk58-cli", "无法写入记录：%1")};
inline constexpr Message kStoreBusy{QT_TRANSLATE_NOOP("tvk58-cli", "结果库正被其他工位写入，等待（最多 %1 秒）……")};
inline constexpr Message kStoreAway{QT_TRANSLATE_NOOP("tvk58-cli", "结果库连接中断（%1），正在重新连接（最多 %2 秒）……")};
inline constexpr Message kStoreBack{QT_TRANSLATE_NOOP("tvk58-cli", "已重新连接结果库")};
inline constexpr Message kDbIsLog{QT_TRANSLATE_NOOP("tvk58-cli", "--db 与 --log 是同一个文件：%1")};
inline constexpr Message kBadStoreUrl{QT_TRANSLATE_NOOP("tvk58-cli", "数据库地址无效：%1")};
// Arguments of a running program can be listed by other users of the machine. PGPASSWORD and
// ~/.pgpass are read by PostgreSQL's client library itself, so the address can do without the
// password.
inline constexpr Message kPasswordInUrl{QT_TRANSLATE_NOOP("tvk58-cli", "地址中含有密码，已拒绝：命令行对本机所有用户可见，密码请放在 PGPASSWORD 或 ~/.pgpass 中：%1")};

// Report.
inline constexpr Message kOptReportId{QT_TRANSLATE_NOOP("tvk58-cli", "只列此模块 ID 的记录")};
inline constexpr Message kOptSince{QT_TRANSLATE_NOOP("tvk58-cli", "从此日期（含）起，例如 2026-12-01 或 2026-12-01T08:00:00+08:00")};
// The day named is included, as it is for --since, so giving the same date to both lists that one
// day.
inline constexpr Message kOptUntil{QT_TRANSLATE_NOOP("tvk58-cli", "到此日期（含）为止")};
inline constexpr Message kOptBench{QT_TRANSLATE_NOOP("tvk58-cli", "只列此工位的记录")};
inline constexpr Message kOptResult{QT_TRANSLATE_NOOP("tvk58-cli", "只列 PASS 或 FAIL 的记录")};
inline constexpr Message kOptReportCsv{QT_TRANSLATE_NOOP("tvk58-cli", "记录另存为 CSV 文件")};
inline constexpr Message kNeedStore{QT_TRANSLATE_NOOP("tvk58-cli", "请用 --db 或 --log 指定结果库")};
inline constexpr Message kBadDate{QT_TRANSLATE_NOOP("tvk58-cli", "%1 应为日期（2026-12-01）或日期时间（2026-12-01T08:00:00+08:00）：%2")};
// When clocks jump from 02:00 to 03:00, 02:30 names no moment at all, so there is nothing to
// compare records with.
inline constexpr Message kDateInGap{QT_TRANSLATE_NOOP("tvk58-cli", "%1：本地时间 %2 不存在（时钟在此跳过）")};
// When clocks go back from 03:00 to 02:00, 02:30 comes twice. The first is used, and %3 shows the
// moment taken so the user can give an offset if the second was meant.
inline constexpr Message kDateInOverlap{QT_TRANSLATE_NOOP("tvk58-cli", "%1：本地时间 %2 出现两次（时钟在此回拨），按第一次计：%3")};
inline constexpr Message kBadResult{QT_TRANSLATE_NOOP("tvk58-cli", "--result 应为 PASS 或 FAIL：%1")};
inline constexpr Message kRecordCount{QT_TRANSLATE_NOOP("tvk58-cli", "共 %1 条记录")};
inline constexpr Message kRecordsSaved{QT_TRANSLATE_NOOP("tvk58-cli", "已保存 %1 条记录到 %2")};
// clang-format on
} // namespace msg

} // namespace tvk58::cli
