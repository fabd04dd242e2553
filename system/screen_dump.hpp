// A replay written down: the screen after each key as a text file of its own
// in a directory, 00000.txt for the screen before the first key, 00001.txt
// after the first, and so on to the last picture.
#pragma once

#include <cstddef>
#include <filesystem>

#include "console/replay_terminal.hpp"

namespace con {

class ScreenDump final : public ReplayControls {
public:
    // Makes the directory if need be; throws std::runtime_error when it
    // cannot, or when it already holds anything, so no old screen is left
    // among the new ones.
    explicit ScreenDump(std::filesystem::path directory);

    void beforeKey(std::size_t index, const Screen& shown) override;
    void atEnd(std::size_t keys, const Screen& shown) override;

    // The name of the file of the screen after `keys` keys.
    static std::string fileName(std::size_t keys);

private:
    void write(std::size_t keys, const Screen& shown);

    std::filesystem::path directory_;
};

}  // namespace con
