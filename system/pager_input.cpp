// The controlling terminal is /dev/tty whatever the standard streams are;
// opening it without O_NOCTTY cannot make it ours, as it is ours already.
#include "system/pager_input.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace con {

namespace {

bool controllingTerminalAsStandardInput() {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    const bool moved = dup2(tty, STDIN_FILENO) == STDIN_FILENO;
    close(tty);
    return moved;
}

}  // namespace

bool standardInputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

std::variant<int, std::string> standardInputAsFile() {
    if (standardInputIsTerminal()) return std::string("standard input is the terminal; pipe the text in or name a file");
    const int data = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (data < 0) return std::string(std::strerror(errno));
    if (!controllingTerminalAsStandardInput()) {
        close(data);
        return std::string("no terminal to take the keys from");
    }
    // Reads must not wait, so that keys and signals are seen while the data
    // is slow to come.
    const int flags = fcntl(data, F_GETFL);
    if (flags >= 0) fcntl(data, F_SETFL, flags | O_NONBLOCK);
    return data;
}

bool keysFromControllingTerminal() {
    if (standardInputIsTerminal()) return true;
    return controllingTerminalAsStandardInput();
}

}  // namespace con
