#include "stable_name.h"

#include "device_lock.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace tvk58 {

std::string DeviceBehind(const std::string& path) {
    return DeviceLock::RealPath(path);
}

std::string StableNameOf(const std::string& path, const std::string& byIdFolder) {
    const std::string real = DeviceBehind(path);
    if (real.empty() || byIdFolder.empty()) {
        return {};
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    // A path given in the folder is the name the user chose; among several links to one device
    // that one wins, then the first in order, so the same device always shows the same name.
    const fs::path given(path);
    if (fs::equivalent(given.parent_path(), fs::path(byIdFolder), ec) && !ec) {
        return given.filename().string();
    }
    std::set<std::string> names;
    for (fs::directory_iterator it(byIdFolder, ec), end; !ec && it != end; it.increment(ec)) {
        names.insert(it->path().filename().string());
    }
    for (const std::string& name : names) {
        if (DeviceBehind(byIdFolder + "/" + name) == real) {
            return name;
        }
    }
    return {};
}

} // namespace tvk58
