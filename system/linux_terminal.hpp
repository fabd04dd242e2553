// The programs' entry point on a real Linux terminal.
#pragma once

#include <functional>
#include <string_view>

#include "console/console.hpp"

namespace con {

// Puts the terminal of stdin/stdout into raw mode, runs `program` on a console
// drawn there, and ends with status 0 when it returns (or through
// Console::endProgram). Without a terminal on stdin and stdout it prints one
// line on stderr and exits with status 2. The terminal is restored on every
// way out, signals included.
[[noreturn]] void runOnTerminal(std::string_view programName,
                                const std::function<void(Console&)>& program);

}  // namespace con
