/*
 * Settles the answer by file identity, comparing the running executable, found through /proc, with
 * the first executable match on PATH.
 */
#include "system/own_command.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace con {

namespace fs = std::filesystem;

std::string ownCommand(std::string_view name) {
    if (const char* launcher = std::getenv("VIMBA_COMMAND"); launcher && launcher[0] != '\0') return launcher;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string(name);
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // Without a colon left, npos + 1 would wrap to 0 and the loop would never end.
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty() || dir.front() != '/') continue;
        const fs::path candidate = fs::path(dir) / name;
        // The first one on PATH is the one a shell runs.
        if (access(candidate.c_str(), X_OK) != 0) continue;
        // Links are followed, so a symbolic link on PATH to this program still gives the short
        // name; an error gives the path.
        return fs::equivalent(candidate, self, ec) ? std::string(name) : self.string();
    }
    return self.string();
}

}  // namespace con
