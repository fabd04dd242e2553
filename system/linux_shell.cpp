// The shell through captureShellOutput, the directory through readDirectory.
#include "system/linux_shell.hpp"

#include <filesystem>
#include <system_error>

#include "system/directory_reader.hpp"
#include "system/shell_command.hpp"
#include "system/linux_terminal.hpp"

namespace con {

std::string LinuxShell::runShell(std::string_view line) {
    // The view is captured without copying its text, which holds because outsideRawMode runs the
    // work before it returns.
    return terminal_.outsideRawMode([line](int wakeFd, const std::function<bool()>& terminating) {
        return captureShellOutput(line, wakeFd, terminating);
    });
}

DirectoryContents LinuxShell::workingDirectory() {
    std::error_code ec;
    // A failed lookup yields an empty path, which cannot be listed, so the result is marked
    // unreadable and nothing throws.
    return readDirectory(std::filesystem::current_path(ec));
}

}  // namespace con
