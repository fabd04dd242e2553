// The programs' one entry on a real Linux terminal: the terminal is set up,
// the program runs on it, and however it ends the terminal is given back in
// one place before the status is returned.
#include "system/run_on_terminal.hpp"

#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>

#include "console/printable.hpp"
#include "system/linux_terminal.hpp"

namespace con {

namespace {

// How a program ended: the status, a line for stderr, or a signal to die by.
struct Ending {
    int status = 0;
    std::string message;
    int signal = 0;
};

Ending runToEnd(LinuxTerminal& terminal, std::string_view programName,
                const std::function<void(Terminal&, InputWait&)>& program) {
    try {
        terminal.start();
        program(terminal, terminal);
        return {};
    } catch (const ProgramEnded&) {
        return {};
    } catch (const ProgramFailed& failure) {
        return {1, failure.message};
    } catch (const ProgramKilled& killed) {
        return {128 + killed.signal, {}, killed.signal};
    } catch (const std::exception& e) {
        return {1, std::string(programName) + ": " + printable(e.what())};
    } catch (...) {
        return {1, std::string(programName) + ": unexpected failure"};
    }
}

}  // namespace

int runOnTerminal(std::string_view programName, const std::function<void(Terminal&, InputWait&)>& program,
                  const std::function<void(int status, int signal, const std::function<void()>& freshRow)>& afterwards) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::cerr << programName << ": needs a terminal on stdin and stdout\n";
        return 2;
    }
    LinuxTerminal terminal(programName);
    const Ending ending = runToEnd(terminal, programName, program);
    terminal.giveBack();
    // Every line after the picture starts on a row of its own, also when the
    // program ended at a prompt (Ctrl-C after "NIMI: ").
    bool insideLine = terminal.givenBackInsideLine();
    // The line break goes to the terminal itself, not into a stderr that
    // may be a file.
    const auto freshRow = [&insideLine] {
        if (insideLine) [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, "\r\n", 2);
        insideLine = false;
    };
    if (!terminal.soundProblem().empty()) {
        freshRow();
        std::cerr << programName << ": " << printable(terminal.soundProblem()) << ", so there is no sound\n";
    }
    if (!ending.message.empty()) {
        freshRow();
        std::cerr << ending.message << '\n';
    }
    if (afterwards) afterwards(ending.status, ending.signal, freshRow);
    if (ending.signal != 0) terminal.endBySignal(ending.signal);
    return ending.status;
}

int runOnTerminal(std::string_view programName, const std::function<void(Terminal&)>& program,
                  const std::function<void(int status, int signal, const std::function<void()>& freshRow)>& afterwards) {
    return runOnTerminal(
        programName, [&program](Terminal& terminal, InputWait&) { program(terminal); }, afterwards);
}

int runOnTerminal(std::string_view programName, const std::function<void(Terminal&)>& program) {
    return runOnTerminal(programName, program, [](int, int, const std::function<void()>&) {});
}

int runOnTerminal(std::string_view programName, const std::function<void(Console&)>& program) {
    return runOnTerminal(programName, [&program](Terminal& terminal) {
        Console console(terminal);
        program(console);
        console.endProgram();
    });
}

}  // namespace con
