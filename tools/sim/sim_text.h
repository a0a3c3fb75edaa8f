// The simulator's texts for its user, in Chinese or English: the language the locale asks for
// (zh_* Chinese, anything else English) unless --lang chooses, as the window and the command line
// choose theirs. The hex log of -v is data and stays as it is.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tvk58::sim {

// The exit codes, the command line's scheme: 1 a bad command line, 4 the device could not be made,
// opened or set up, or went away; 0 a clean stop (a signal).
inline constexpr int kExitUsage = 1;
inline constexpr int kExitDevice = 4;

struct SimText {
    std::string_view zh;
    std::string_view en;
};

// --lang from argv ("--lang X" or "--lang=X"), wherever it stands, else the locale. False when
// --lang names no language of ours; the locale's then stays, and asked holds the name.
bool ChooseLanguage(int argc, char** argv, std::string& asked);
bool Chinese();

// text in the chosen language, %1 to %9 filled with args.
std::string Say(const SimText& text, std::initializer_list<std::string> args = {});

namespace txt {
inline constexpr SimText kMissingValue{"%1 缺少值", "missing value for %1"};
inline constexpr SimText kUnknownOption{"未知选项 %1", "unknown option %1"};
inline constexpr SimText kBadValue{"--%2 的值 \"%1\" 无效", "bad value \"%1\" for --%2"};
inline constexpr SimText kUnexpected{"多余的参数 %1", "unexpected argument %1"};
inline constexpr SimText kBadLang{"--lang 只能是 zh 或 en, 不是 \"%1\"",
                                  "--lang takes zh or en, not \"%1\""};
inline constexpr SimText kSeeHelp{"%1 (见 --help)", "%1 (see --help)"};
inline constexpr SimText kNoPty{"无法创建伪终端", "cannot create a pseudo-terminal"};
inline constexpr SimText kCannotOpen{"无法打开 %1", "cannot open %1"};
inline constexpr SimText kCannotSet{"无法将 %1 设为 %2", "cannot set %1 to %2"};
inline constexpr SimText kGone{"%1 已断开", "%1 has gone away"};
inline constexpr SimText kNotALink{"%1 已存在且不是符号链接",
                                   "%1 exists and is not a symbolic link"};
inline constexpr SimText kCannotLink{"无法创建符号链接 %1", "cannot make the link %1"};
} // namespace txt

} // namespace tvk58::sim
