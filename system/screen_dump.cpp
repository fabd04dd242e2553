// Each screen in the snapshot form of the tests, so that a dump and a test's
// expectation can be compared with diff.
#include "system/screen_dump.hpp"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "console/printable.hpp"
#include "console/snapshot.hpp"

namespace con {

namespace {

// Per row: "NN|", 80 glyphs of up to three UTF-8 bytes, "|\n"; then "  |",
// three fields of 80 separated by '|', and "|\n".
constexpr std::size_t kRowBytes = 3 + kTextWidth * 3 + 2 + 3 + 3 * kTextWidth + 2 + 2;
// No screen file is larger.
constexpr std::size_t kLargestScreenFile = kRows * kRowBytes;

std::string shownPath(const std::filesystem::path& p) { return printable(p.string()); }

// Whether the file system holding `directory` has room for `files` files
// of `bytes` bytes each, where it can tell.
void checkRoom(const std::filesystem::path& directory, std::size_t files, std::size_t bytes) {
    struct statvfs fs {};
    if (::statvfs(directory.c_str(), &fs) != 0) return;
    const auto freeBytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    const unsigned long long needed = static_cast<unsigned long long>(files) * bytes;
    if (freeBytes < needed)
        throw std::runtime_error(shownPath(directory) + ": " + std::to_string(files) + " screens need up to " +
                                 std::to_string(needed / 1'000'000 + 1) + " MB, and " +
                                 std::to_string(freeBytes / 1'000'000) + " MB are free");
    if (fs.f_files != 0 && fs.f_favail < files)
        throw std::runtime_error(shownPath(directory) + ": " + std::to_string(files) + " screens need as many files, and " +
                                 std::to_string(fs.f_favail) + " more fit");
}

}  // namespace

ScreenDump::ScreenDump(std::filesystem::path directory, std::size_t screens, std::size_t limit)
    : directory_(std::move(directory)), limit_(limit) {
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) throw std::runtime_error(shownPath(directory_) + ": " + ec.message());
    if (!std::filesystem::is_directory(directory_, ec))
        throw std::runtime_error(shownPath(directory_) + ": not a directory");
    if (!std::filesystem::is_empty(directory_, ec) || ec)
        throw std::runtime_error(shownPath(directory_) + ": not an empty directory");
    checkRoom(directory_, std::min(screens, limit_), kLargestScreenFile);
}

std::string ScreenDump::fileName(std::size_t keys) {
    char name[32];
    std::snprintf(name, sizeof name, "%05zu.txt", keys);
    return name;
}

void ScreenDump::beforeKey(std::size_t index, const Screen& shown) { write(index - 1, shown); }

void ScreenDump::atEnd(std::size_t keys, const Screen& shown) { write(keys, shown); }

void ScreenDump::write(std::size_t keys, const Screen& shown) {
    if (keys >= limit_)
        throw ProgramFailed{"vimba: " + shownPath(directory_) + ": stopped after " + std::to_string(limit_) +
                            " screens, the limit of a dump (--dump-limit N allows more)"};
    const std::filesystem::path file = directory_ / fileName(keys);
    std::ofstream out(file, std::ios::binary);
    out << snapshot(shown);
    out.close();
    if (!out) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        throw ProgramFailed{"vimba: " + shownPath(file) + ": cannot be written"};
    }
}

}  // namespace con
