// What the console needs from the machine: a place to show the screen, the
// keyboard queue, clocks, the speaker, the I/O ports and the command
// interpreter. The real terminal and the in-memory test terminal implement it.
#pragma once

#include <string>
#include <string_view>

#include "numbers.hpp"
#include "screen.hpp"

namespace con {

class Terminal {
public:
    virtual ~Terminal() = default;

    // Shows the screen as it is now. Called where the program is about to
    // wait, and at most every 1/60 s while a busy loop polls the keyboard.
    virtual void present(const Screen& screen, bool cursorVisible) = 0;

    // The next key of the keyboard queue, or the empty text. Never blocks.
    virtual std::string takeKey() = 0;
    // Blocks until a key is pressed after this call; that key joins the end of
    // the queue (behind any keys already queued). Uses no CPU while waiting.
    virtual void waitForNewKey() = 0;
    // Blocks until the queue holds a key; keys pressed before the call count.
    virtual void waitForQueuedKey() = 0;

    // Seconds on a monotonic clock, and a sleep until such a time.
    virtual double now() = 0;
    virtual void sleepUntil(double time) = 0;
    // The local wall-clock time of day, for seeding.
    virtual TimeOfDay timeOfDay() = 0;

    // Starts a tone (0 Hz is a silence) that lasts `seconds`; returns at once.
    virtual void startTone(int frequency, double seconds) = 0;
    virtual void writePort(int port, int value) = 0;
    // Runs a command line through the shell and returns what it printed.
    virtual std::string runShell(std::string_view line) = 0;

    // Shows the last picture, gives the terminal back and ends the program
    // with status 0. The test terminal throws ProgramEnded instead.
    [[noreturn]] virtual void endProgram(const Screen& screen) = 0;
    // Gives the terminal back, prints `message` as one line on stderr and ends
    // the program with status 1. The test terminal throws ProgramFailed.
    [[noreturn]] virtual void exitWithError(const Screen& screen, std::string_view message) = 0;
};

}  // namespace con
