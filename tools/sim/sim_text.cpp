/*
 * Settles the language of the simulator's messages and fills them in. ChooseLanguage has to run
 * before the first Say: the choice lives in one flag for the whole program, which starts out as
 * English.
 */
#include "sim_text.h"

#include "english.h"
#include "text.h"
#include "user_locale.h"

#include <QString>

#include <vector>

namespace tvk58::sim {

namespace {
bool g_chinese = false;
} // namespace

bool ChooseLanguage(int argc, char** argv, std::string& asked) {
    g_chinese = LocaleIsChinese();
    std::string_view name;
    bool given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            break;
        }
        if (arg == "--lang" && i + 1 < argc) {
            // Taking the value here moves past it, so a "--" right after --lang is a name and does
            // not end the scan. The last --lang wins.
            name = argv[++i];
            given = true;
        } else if (arg.starts_with("--lang=")) {
            name = arg.substr(7);
            given = true;
        }
    }
    if (!given) {
        return true;
    }
    if (name != "zh" && name != "en") {
        asked = name;
        return false;
    }
    g_chinese = name == "zh";
    return true;
}

bool Chinese() {
    return g_chinese;
}

std::string Say(const SimText& text, std::initializer_list<std::string> args) {
    const std::vector<std::string> filled(args);
    if (g_chinese) {
        return Fill(text.source, filled);
    }
    return Fill(InEnglish("tvk58-sim", text.source).toStdString(), filled);
}

} // namespace tvk58::sim
