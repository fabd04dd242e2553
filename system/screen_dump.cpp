// Each screen in the snapshot form of the tests, so that a dump and a test's
// expectation can be compared with diff.
#include "system/screen_dump.hpp"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "console/snapshot.hpp"

namespace con {

ScreenDump::ScreenDump(std::filesystem::path directory) : directory_(std::move(directory)) {
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) throw std::runtime_error(directory_.string() + ": " + ec.message());
    if (!std::filesystem::is_directory(directory_, ec))
        throw std::runtime_error(directory_.string() + ": not a directory");
    if (!std::filesystem::is_empty(directory_, ec) || ec)
        throw std::runtime_error(directory_.string() + ": not an empty directory");
}

std::string ScreenDump::fileName(std::size_t keys) {
    char name[32];
    std::snprintf(name, sizeof name, "%05zu.txt", keys);
    return name;
}

void ScreenDump::beforeKey(std::size_t index, const Screen& shown) { write(index - 1, shown); }

void ScreenDump::atEnd(std::size_t keys, const Screen& shown) { write(keys, shown); }

void ScreenDump::write(std::size_t keys, const Screen& shown) {
    const std::filesystem::path file = directory_ / fileName(keys);
    std::ofstream out(file, std::ios::binary);
    out << snapshot(shown);
    if (!out.flush()) throw ProgramFailed{"vimba: " + file.string() + ": cannot be written"};
}

}  // namespace con
