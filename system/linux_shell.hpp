// The shell and the working directory on Linux: a command line runs through
// /bin/sh with the terminal's own modes, its output captured for the
// console; the directory's names come from the file system.
#pragma once

#include "console/terminal_services.hpp"

namespace con {

class LinuxTerminal;

class LinuxShell final : public CommandShell {
public:
    explicit LinuxShell(LinuxTerminal& terminal) : terminal_(terminal) {}

    std::string runShell(std::string_view line) override;
    DirectoryContents workingDirectory() override;

private:
    LinuxTerminal& terminal_;
};

}  // namespace con
