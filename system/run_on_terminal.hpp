// The programs' entry point on a real Linux terminal: the one place of the
// system layer (system/) that the three programs' main functions call. The
// console it runs them on is the pure one in console/.
#pragma once

#include <functional>
#include <string_view>

#include "console/console.hpp"
#include "system/input_wait.hpp"

namespace con {

// Puts the terminal of stdin/stdout into raw mode, runs `program` on a console
// drawn there, gives the terminal back and returns the exit status: 0 when
// the program returns or ends, 1 after an error (its line printed on
// stderr). A signal that ends the program ends the process by that signal,
// with the terminal given back first. Without a terminal on stdin and stdout
// it prints one line on stderr and returns 2.
int runOnTerminal(std::string_view programName, const std::function<void(Console&)>& program);
// The same for a program that puts a terminal of its own between the console
// and the real one (a replay, a recording); it ends as a console program
// does, with endProgram, an error or a signal, and returning is status 0.
int runOnTerminal(std::string_view programName, const std::function<void(Terminal&)>& program);
// The same, and `afterwards` is called once the terminal is given back, on
// every way out, with the status and the signal the process is about to end
// by (0 for none): for a line below the last picture, which it begins by
// calling `freshRow` (a line break when the cursor was left inside a line).
int runOnTerminal(std::string_view programName, const std::function<void(Terminal&)>& program,
                  const std::function<void(int status, int signal, const std::function<void()>& freshRow)>& afterwards);
// The same for a program that also waits on a file of its own (a socket)
// together with the keys: it is handed the terminal's one wait.
int runOnTerminal(std::string_view programName, const std::function<void(Terminal&, InputWait&)>& program,
                  const std::function<void(int status, int signal, const std::function<void()>& freshRow)>& afterwards);

}  // namespace con
