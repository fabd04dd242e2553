// A replay written down: the screen after each key as a text file of its own
// in a directory, 00000.txt for the screen before the first key, 00001.txt
// after the first, and so on to the last picture; at most a given number of
// screens, so that a long recording cannot fill the disk.
#pragma once

#include <cstddef>
#include <filesystem>

#include "console/replay_terminal.hpp"

namespace con {

class ScreenDump final : public ReplayControls {
public:
    // As many screens as a dump writes unless asked for more: about 83 MB.
    static constexpr std::size_t kDefaultLimit = 10'000;

    // Makes the directory if need be for at most `screens` screens (the keys
    // of the recording and one), and at most `limit` of them. Throws
    // std::runtime_error when it cannot, when the directory already holds
    // anything (so no old screen is left among the new ones), or when the
    // file system has not the room they need.
    ScreenDump(std::filesystem::path directory, std::size_t screens, std::size_t limit);

    // Both end the program with ProgramFailed when a file cannot be written
    // whole (it is removed again) or the limit is reached.
    void beforeKey(std::size_t index, const Screen& shown) override;
    void atEnd(std::size_t keys, const Screen& shown) override;

    // The name of the file of the screen after `keys` keys.
    static std::string fileName(std::size_t keys);

private:
    void write(std::size_t keys, const Screen& shown);

    std::filesystem::path directory_;
    std::size_t limit_;
};

}  // namespace con
