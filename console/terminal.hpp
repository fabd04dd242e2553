// The core of what the console needs from a front end: a place to show the
// screen, the keyboard queue and its waits, and the clocks. Whatever else a
// terminal can do (tones, files, the shell and directory, ports) it offers
// through services(), each with a default (terminal_services.hpp). The Linux
// terminal (system/), the in-memory test terminal (console/testing) and the
// replay implement it. Every way a program ends is one of the exceptions
// below, thrown by the console or the terminal and caught by the program's
// entry point.
#pragma once

#include <string>

#include "numbers.hpp"
#include "screen.hpp"
#include "terminal_services.hpp"

namespace con {

// The program ended normally: status 0.
struct ProgramEnded {};
// The program failed: `message` on stderr, status 1.
struct ProgramFailed {
    std::string message;
};
// A signal (or the terminal going away, as SIGHUP) ends the program as the
// signal would have.
struct ProgramKilled {
    int signal = 0;
};

class Terminal {
public:
    virtual ~Terminal() = default;

    // Shows the screen as it is now. Called where the program is about to
    // wait, and at most every 1/60 s while a busy loop polls the keyboard.
    virtual void present(const Screen& screen, bool cursorVisible) = 0;
    // Shows the picture the program ends on, with the cursor hidden; the
    // console then throws ProgramEnded or ProgramFailed.
    virtual void showLastPicture(const Screen& screen) { present(screen, false); }

    // The keyboard, from the cheapest to the longest wait.
    //
    // Never blocks, never reads the keyboard: the next queued key, or the
    // empty text.
    virtual std::string takeQueuedKey() = 0;
    // Never blocks: moves what the keyboard has sent so far into the queue.
    // The console calls it from busy loops, a thousand times a second at most.
    virtual void queueTypedKeys() = 0;
    // Blocks, using no CPU, until the queue holds a key; keys pressed before
    // the call count.
    virtual void blockForQueuedKey() = 0;
    // Blocks, using no CPU, until a key is pressed after the call; that key
    // joins the end of the queue, behind any already there.
    virtual void blockForNewKey() = 0;
    // False while the terminal knows its queue to be empty, so that a busy
    // loop's poll costs no call; a terminal that cannot tell leaves it true.
    // It is a plain flag rather than a virtual call because a busy loop
    // reads it millions of times a second.
    bool mayHaveKeys() const { return mayHaveKeys_; }

    // Seconds on a monotonic clock, and a sleep until such a time.
    virtual double now() = 0;
    virtual void sleepUntil(double time) = 0;
    // The local wall-clock time of day, for seeding.
    virtual TimeOfDay timeOfDay() = 0;

    // What the terminal offers beside the core; none by default.
    virtual Services services() { return {}; }

protected:
    void setMayHaveKeys(bool may) { mayHaveKeys_ = may; }

private:
    bool mayHaveKeys_ = true;
};

}  // namespace con
