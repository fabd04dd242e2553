// write(2) itself, so that the reason of a failure is the system's own.
#include "system/standard_output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace con {

int printAndEnd(std::string_view programName, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::cerr << programName << ": cannot write to stdout: " << std::strerror(n < 0 ? errno : EIO) << '\n';
            return 1;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace con
