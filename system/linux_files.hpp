// The viewer's files on Linux: opened and read without waiting, so a FIFO
// or a slow device never holds the program; a wait for more is the
// terminal's wait, so keys and signals are handled meanwhile.
#pragma once

#include "console/terminal_services.hpp"
#include "system/input_wait.hpp"

namespace con {

class LinuxFiles final : public FileReader {
public:
    explicit LinuxFiles(InputWait& wait) : wait_(wait) {}

    FileOpening openForReading(const std::string& name) override;
    FileChunk readFile(int file, std::span<unsigned char> buffer) override;
    void blockForFile(int file) override;
    void closeFile(int file) override;

private:
    InputWait& wait_;
};

}  // namespace con
