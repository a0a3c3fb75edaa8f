// The simulator's texts for its user, in Chinese or English: the language the locale asks for
// (zh_* Chinese, anything else English) unless --lang chooses, as the window and the command line
// choose theirs, and from the same translation file as theirs. The hex log of -v is data and
// stays as it is.
#pragma once

#include "text.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace tvk58::sim {

// The exit codes, the command line's scheme: 1 a bad command line, 4 the device could not be made,
// opened or set up, or went away; 0 a clean stop (a signal).
inline constexpr int kExitUsage = 1;
inline constexpr int kExitDevice = 4;

// A text as written in the source: its Chinese, which the built-in English translation looks up.
struct SimText {
    const char* source;
};

// --lang from argv ("--lang X" or "--lang=X"), wherever it stands, else the locale. False when
// --lang names no language of ours; the locale's then stays, and asked holds the name.
bool ChooseLanguage(int argc, char** argv, std::string& asked);
bool Chinese();

// text in the chosen language, %1 to %9 filled with args.
std::string Say(const SimText& text, std::initializer_list<std::string> args = {});

namespace txt {
inline constexpr SimText kMissingValue{TVK58_TRANSLATE_NOOP("tvk58-sim", "%1 缺少值")};
inline constexpr SimText kUnknownOption{TVK58_TRANSLATE_NOOP("tvk58-sim", "未知选项 %1")};
inline constexpr SimText kBadValue{TVK58_TRANSLATE_NOOP("tvk58-sim", "--%2 的值 \"%1\" 无效")};
inline constexpr SimText kUnexpected{TVK58_TRANSLATE_NOOP("tvk58-sim", "多余的参数 %1")};
inline constexpr SimText kBadLang{TVK58_TRANSLATE_NOOP("tvk58-sim", "--lang 只能是 zh 或 en, 不是 \"%1\"")};
inline constexpr SimText kSeeHelp{TVK58_TRANSLATE_NOOP("tvk58-sim", "%1 (见 --help)")};
inline constexpr SimText kNoPty{TVK58_TRANSLATE_NOOP("tvk58-sim", "无法创建伪终端")};
inline constexpr SimText kCannotOpen{TVK58_TRANSLATE_NOOP("tvk58-sim", "无法打开 %1")};
inline constexpr SimText kCannotSet{TVK58_TRANSLATE_NOOP("tvk58-sim", "无法将 %1 设为 %2")};
inline constexpr SimText kGone{TVK58_TRANSLATE_NOOP("tvk58-sim", "%1 已断开")};
inline constexpr SimText kNotALink{TVK58_TRANSLATE_NOOP("tvk58-sim", "%1 已存在且不是符号链接")};
inline constexpr SimText kCannotLink{TVK58_TRANSLATE_NOOP("tvk58-sim", "无法创建符号链接 %1")};
// The help, %1 the program's name.
inline constexpr SimText kUsage{TVK58_TRANSLATE_NOOP("tvk58-sim",
    "用法: %1 [选项]\n"
    "模拟的 TVK58 模块: 新伪终端上 (或 --device) 的 Modbus-RTU 从站。\n"
    "标准输出的第一行是要打开的设备路径。\n"
    "\n"
    "线路与模块:\n"
    "  --baud N           波特率, 模块列表中的一项 (300 ... 115200); 9600\n"
    "  --parity P         none | odd | even; none\n"
    "  --stop N           停止位 1 | 2; 1\n"
    "  --station N        站地址 0-255; 1\n"
    "  --id N             硬件 ID (寄存器 0x0021) 0-65535; 14972 (0x3A7C)\n"
    "  --temperature T    传感器读到的过程温度, -190.0 到 1800.0; 23.5\n"
    "  --steady           不漂移: 每次读取得到相同的温度\n"
    "  --settle-after N   过程温度漂移 N 次采样后保持不变 (0-1000000)\n"
    "  --sensor-fault     过程温度读为 F8 00 (故障标记)\n"
    "  --seed N           温度漂移的种子 (可重复的运行)\n"
    "位置:\n"
    "  --link PATH        另建指向设备的符号链接 PATH (退出时删除)\n"
    "  --device PATH      服务于这个已有的串口设备, 而不是伪终端\n"
    "故障:\n"
    "  --latency MS       应答前等待; 20\n"
    "  --line-time        请求和应答占用各自的字符时间, 如真实线路\n"
    "  --split MS         每个应答分两部分发送, 中间停 MS\n"
    "  --bad-crc-every N  每第 N 个应答的 CRC 出错\n"
    "  --drop-every N     每第 N 个应答不发送, 如线路丢失\n"
    "  --garbage BYTES    不时发送 BYTES 个随机字节\n"
    "  --garbage-every MS 两次随机字节之间的平均时间; 2000\n"
    "  --silent           只听不发\n"
    "  --ignore-restart   回应重启码, 保持原来的线路和站地址\n"
    "  --refuse-read F:N  拒绝从 F 起读 N 个寄存器 (0x.. 或十进制); 可重复\n"
    "  --strict-map       对任何涉及寄存器表以外地址的读取应答异常 02\n"
    "  -v, --verbose      在标准错误上以十六进制记录每个请求和应答\n"
    "  --lang zh|en       本文和消息的语言; 默认随区域设置\n"
    "  -h, --help         本文\n"
    "  --version          版本\n"
    "退出码: 0 正常停止, 1 命令行错误, 4 设备无法创建、打开、设置或已断开。\n")};
} // namespace txt

} // namespace tvk58::sim
