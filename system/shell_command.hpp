// A command line run through /bin/sh with its output captured, for a console
// that prints the output through its own screen model. System layer: the
// Linux terminal's shell (system/linux_shell) uses it for runShell.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace con {

// Runs `/bin/sh -c line` with stdin left on the terminal and stdout and
// stderr captured, and returns what it printed once it has ended. While it
// runs, `wakeFd` becoming readable asks `stop` whether to end it early.
std::string captureShellOutput(std::string_view line, int wakeFd, const std::function<bool()>& stop);

}  // namespace con
