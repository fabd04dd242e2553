// Text a program prints on stdout and ends with (--help, --version), told
// apart from text that could not be printed.
#pragma once

#include <string_view>

namespace con {

// Writes `text` whole to stdout and returns status 0; when stdout is closed
// or cannot take it, says so in one line on stderr and returns 1.
int printAndEnd(std::string_view programName, std::string_view text);

}  // namespace con
