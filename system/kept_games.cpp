// The folder is made with the user's umask; a name is checked with lstat, so
// a link planted at it counts as taken, and the recording file itself is then
// created only if nothing is there (O_EXCL).
#include "system/kept_games.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "console/printable.hpp"

namespace con {

namespace fs = std::filesystem;

// Settles where recordings live and what they are called. gameFolder picks the folder from the
// environment, newGameName makes it and returns a path without creating the file, and keptGames
// lists the recordings there. Names open with a zero-padded stamp from year to hundredths, so
// different stamps sort as text in order of local time.
std::string gameFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // An empty or relative value is passed over in favour of HOME.
    if (state && state[0] == '/') return (fs::path(state) / "vimba").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return (fs::path(home) / ".local" / "state" / "vimba").string();
    throw std::runtime_error("no folder to keep games in: neither XDG_STATE_HOME nor HOME is set");
}

std::string newGameName(const std::string& folder, std::chrono::system_clock::time_point start) {
    std::error_code ec;
    // A folder that already exists is no error here.
    fs::create_directories(folder, ec);
    if (ec) throw std::runtime_error(printable(folder) + ": " + ec.message());
    const std::time_t seconds = std::chrono::system_clock::to_time_t(start);
    // The remainder within the second, cut to hundredths: 12345 ms leaves 345, which gives 34.
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count() % 1000 / 10;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d%02d%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(hundredths));
    // A second game in the same hundredth gets "-2" before the extension, and so on up to "-99".
    for (int n = 1; n < 100; ++n) {
        const std::string name = std::string(stamp) + (n == 1 ? "" : "-" + std::to_string(n)) + ".rec";
        const std::string path = (fs::path(folder) / name).string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return path;
    }
    throw std::runtime_error(printable(folder) + ": no free name for a game starting at " + stamp);
}

std::vector<std::string> keptGames(const std::string& folder) {
    std::vector<std::string> games;
    std::error_code ec;
    // A folder that cannot be opened, such as one not made yet, gives an empty list instead of an
    // exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        // Links need their own test because is_regular_file follows them and would accept a link
        // to a recording.
        if (p.extension() == ".rec" && !p.filename().string().starts_with(".") && !it->is_symlink(ec) &&
            it->is_regular_file(ec))
            games.push_back(p.string());
    }
    std::sort(games.begin(), games.end());
    return games;
}

}  // namespace con
