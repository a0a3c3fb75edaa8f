#include "sim_options.h"

#include "sim_text.h"
#include "values.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <getopt.h>
#include <string_view>
#include <unistd.h>

namespace tvk58::sim {

namespace {

bool readInt(std::string_view text, long min, long max, long& out, int base = 10) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

// A temperature in degrees with at most one decimal, as tenths. The range keeps the reading, its
// drift and any calibration inside the register's word and clear of the error mark (-204.8).
bool readTemperature(std::string_view text, std::int16_t& tenths) {
    const auto value = ReadNumber(text);
    if (!value) {
        return false;
    }
    const double scaled = *value * 10;
    if (std::abs(scaled - std::round(scaled)) > 1e-6 || scaled < kMinTemperature || scaled > kMaxTemperature) {
        return false;
    }
    tenths = std::int16_t(std::lround(scaled));
    return true;
}

// FIRST:COUNT, each decimal or 0x hex: a read the module refuses.
bool readBlock(std::string_view text, std::vector<std::pair<std::uint16_t, std::uint16_t>>& out) {
    const auto number = [](std::string_view t, long max, long& n) {
        const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
        return readInt(hex ? t.substr(2) : t, 0, max, n, hex ? 16 : 10);
    };
    const auto colon = text.find(':');
    long first = 0;
    long count = 0;
    if (colon == std::string_view::npos || !number(text.substr(0, colon), 0xFFFF, first) ||
        !number(text.substr(colon + 1), 125, count) || count == 0) {
        return false;
    }
    out.emplace_back(std::uint16_t(first), std::uint16_t(count));
    return true;
}

bool isModuleSpeed(long baud) {
    for (std::size_t i = 0; i < module::kBaudEntries.size(); ++i) {
        if (module::BaudOfPosition(int(i)) == baud) {
            return true;
        }
    }
    return false;
}

enum Key : int {
    kBaud = 1000,
    kParity,
    kStop,
    kStation,
    kLink,
    kDevice,
    kLatency,
    kSplit,
    kBadCrcEvery,
    kDropEvery,
    kGarbage,
    kGarbageEvery,
    kSilent,
    kSensorFault,
    kSeed,
    kId,
    kTemperature,
    kSteady,
    kSettleAfter,
    kIgnoreRestart,
    kRefuseRead,
    kLineTime,
    kStrictMap,
    kVersion,
    kLang,
};

} // namespace

std::string Usage(const std::string& program) {
    if (Chinese()) {
        return "用法: " + program + " [选项]\n"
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
               "退出码: 0 正常停止, 1 命令行错误, 4 设备无法创建、打开、设置或已断开。\n";
    }
    return "usage: " + program + " [options]\n"
           "A simulated TVK58 module: a Modbus-RTU slave on a new pseudo-terminal (or --device).\n"
           "The first line on standard output is the device path to open.\n"
           "\n"
           "Line and module:\n"
           "  --baud N           line speed, one of the module's list (300 ... 115200); 9600\n"
           "  --parity P         none | odd | even; none\n"
           "  --stop N           1 | 2 stop bits; 1\n"
           "  --station N        station address 0-255; 1\n"
           "  --id N             hardware ID (register 0x0021) 0-65535; 14972 (0x3A7C)\n"
           "  --temperature T    process temperature the sensor reads, -190.0 to 1800.0; 23.5\n"
           "  --steady           no drift: every read gives the same temperatures\n"
           "  --settle-after N   the process temperature drifts for N samples, then holds (0-1000000)\n"
           "  --sensor-fault     the process temperature reads F8 00 (the error mark)\n"
           "  --seed N           seed of the temperature drift (repeatable runs)\n"
           "Where:\n"
           "  --link PATH        also make a symbolic link PATH to the device (removed on exit)\n"
           "  --device PATH      serve this existing serial device instead of a pseudo-terminal\n"
           "Faults:\n"
           "  --latency MS       wait before replying; 20\n"
           "  --line-time        take each request's and reply's character time, as a real line\n"
           "  --split MS         send each reply in two parts with a pause of MS between\n"
           "  --bad-crc-every N  spoil the CRC of every Nth reply\n"
           "  --drop-every N     never send every Nth reply, as if the line lost it\n"
           "  --garbage BYTES    send a burst of BYTES random bytes now and then\n"
           "  --garbage-every MS mean time between bursts; 2000\n"
           "  --silent           hear everything, never send anything\n"
           "  --ignore-restart   echo the restart code, keep the old line and station\n"
           "  --refuse-read F:N  refuse the read of N registers from F (0x.. or decimal); repeatable\n"
           "  --strict-map       refuse (exception 02) any read that touches an address outside the map\n"
           "  -v, --verbose      log every request and reply as hex on standard error\n"
           "  --lang zh|en       the language of this text and the messages; from the locale\n"
           "  -h, --help         this text\n"
           "  --version          the version\n"
           "Exit codes: 0 a clean stop, 1 a bad command line, 4 the device could not be made,\n"
           "opened or set up, or went away.\n";
}

Parsed ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    static const option kLong[] = {
        {"baud", required_argument, nullptr, kBaud},
        {"parity", required_argument, nullptr, kParity},
        {"stop", required_argument, nullptr, kStop},
        {"station", required_argument, nullptr, kStation},
        {"link", required_argument, nullptr, kLink},
        {"device", required_argument, nullptr, kDevice},
        {"latency", required_argument, nullptr, kLatency},
        {"split", required_argument, nullptr, kSplit},
        {"bad-crc-every", required_argument, nullptr, kBadCrcEvery},
        {"drop-every", required_argument, nullptr, kDropEvery},
        {"garbage", required_argument, nullptr, kGarbage},
        {"garbage-every", required_argument, nullptr, kGarbageEvery},
        {"silent", no_argument, nullptr, kSilent},
        {"sensor-fault", no_argument, nullptr, kSensorFault},
        {"seed", required_argument, nullptr, kSeed},
        {"id", required_argument, nullptr, kId},
        {"temperature", required_argument, nullptr, kTemperature},
        {"steady", no_argument, nullptr, kSteady},
        {"settle-after", required_argument, nullptr, kSettleAfter},
        {"ignore-restart", no_argument, nullptr, kIgnoreRestart},
        {"refuse-read", required_argument, nullptr, kRefuseRead},
        {"line-time", no_argument, nullptr, kLineTime},
        {"strict-map", no_argument, nullptr, kStrictMap},
        {"verbose", no_argument, nullptr, 'v'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {"lang", required_argument, nullptr, kLang},
        {nullptr, 0, nullptr, 0},
    };
    options.module.seed = std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          std::uint32_t(::getpid());
    opterr = 0;
    optind = 1;
    for (;;) {
        const int key = getopt_long(argc, argv, ":vh", kLong, nullptr);
        if (key == -1) {
            break;
        }
        const std::string_view arg = optarg ? optarg : "";
        long n = 0;
        const auto number = [&](long min, long max, auto& out) {
            if (!readInt(arg, min, max, n)) {
                return false;
            }
            out = static_cast<std::remove_reference_t<decltype(out)>>(n);
            return true;
        };
        bool ok = true;
        switch (key) {
        case kBaud:
            ok = readInt(arg, 1, 115200, n) && isModuleSpeed(n);
            options.module.line.baud = std::int32_t(n);
            break;
        case kParity:
            ok = arg == "none" || arg == "odd" || arg == "even";
            options.module.line.parity = arg == "odd" ? Parity::Odd : arg == "even" ? Parity::Even : Parity::None;
            break;
        case kStop:
            ok = arg == "1" || arg == "2";
            options.module.line.stopPosition = arg == "2" ? 2 : 0;
            break;
        case kStation: ok = number(0, 255, options.module.station); break;
        case kLink: options.link = arg; ok = !arg.empty(); break;
        case kDevice: options.device = arg; ok = !arg.empty(); break;
        case kLatency: ok = number(0, 60000, options.latencyMs); break;
        case kSplit: ok = number(0, 60000, options.splitMs); break;
        case kBadCrcEvery: ok = number(1, 1000000, options.badCrcEvery); break;
        case kDropEvery: ok = number(1, 1000000, options.dropEvery); break;
        case kGarbage: ok = number(1, 4096, options.garbageBytes); break;
        case kGarbageEvery: ok = number(10, 3600000, options.garbageEveryMs); break;
        case kSilent: options.silent = true; break;
        case kSensorFault: options.module.sensorFault = true; break;
        case kSeed: ok = number(0, 0xFFFFFFFFL, options.module.seed); break;
        case kId: ok = number(0, 0xFFFF, options.module.id); break;
        case kTemperature: ok = readTemperature(arg, options.module.temperature); break;
        case kSteady: options.module.steady = true; break;
        case kSettleAfter: ok = number(0, 1000000, options.module.settleAfter); break;
        case kIgnoreRestart: options.module.ignoreRestart = true; break;
        case kRefuseRead: ok = readBlock(arg, options.module.refusedReads); break;
        case kLineTime: options.lineTime = true; break;
        case kLang: ok = arg == "zh" || arg == "en"; break; // chosen already, before any text
        case kStrictMap: options.module.strictMap = true; break;
        case 'v': options.verbose = true; break;
        case 'h': return Parsed::Help;
        case kVersion: return Parsed::Version;
        case ':': error = Say(txt::kMissingValue, {argv[optind - 1]}); return Parsed::Error;
        default: error = Say(txt::kUnknownOption, {argv[optind - 1]}); return Parsed::Error;
        }
        if (!ok) {
            const option* named = kLong;
            while (named->name && named->val != key) {
                ++named;
            }
            error = Say(txt::kBadValue, {std::string(arg), named->name ? named->name : "?"});
            return Parsed::Error;
        }
    }
    if (optind < argc) {
        error = Say(txt::kUnexpected, {argv[optind]});
        return Parsed::Error;
    }
    return Parsed::Run;
}

} // namespace tvk58::sim
