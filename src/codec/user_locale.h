// The language the user's locale asks for, as every program of the package reads it: the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty; a Chinese locale (zh_*) means Chinese,
// anything else English. A program's own choice (--lang, Language=) comes before it.
#pragma once

#include <cstdlib>
#include <string_view>

namespace tvk58 {

inline bool LocaleIsChinese() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return std::string_view(value).starts_with("zh");
        }
    }
    return false;
}

} // namespace tvk58
