// What the console needs from the machine: a place to show the screen, the
// keyboard queue, clocks, the speaker, the I/O ports, the command interpreter
// and the working directory's names. The Linux terminal (system/) and the
// in-memory test terminal (console/testing) implement it. Every way a
// program ends is one of the exceptions below, thrown by the console or the
// terminal and caught by the program's entry point.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "numbers.hpp"
#include "screen.hpp"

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

struct DirectoryEntry {
    std::string name;  // the bytes of the name on disk
    bool directory = false;
};

struct DirectoryContents {
    std::string path;  // as the system spells it
    bool readable = false;
    std::vector<DirectoryEntry> entries;  // in no particular order
};

// A file opened for reading: its number, or why it could not be opened.
struct FileOpening {
    int file = -1;
    std::string error;  // the system's reason, when `file` is -1
};

struct FileChunk {
    enum class Status {
        data,     // `size` bytes read
        waiting,  // nothing yet: a FIFO or a device still to give more
        end,
        failed,   // `error` says why
    };
    Status status = Status::end;
    std::size_t size = 0;
    std::string error;
};

class Terminal {
public:
    virtual ~Terminal() = default;

    // Shows the screen as it is now. Called where the program is about to
    // wait, and at most every 1/60 s while a busy loop polls the keyboard.
    virtual void present(const Screen& screen, bool cursorVisible) = 0;

    // The next key of the keyboard queue, or the empty text. Never blocks
    // and never reads the keyboard itself.
    virtual std::string takeKey() = 0;
    // False while the terminal knows its queue to be empty: a busy loop's
    // poll then costs no call. A terminal that cannot tell leaves it true.
    bool mayHaveKeys() const { return mayHaveKeys_; }
    // Moves what the keyboard has sent so far into the queue, without
    // waiting. The console calls it from busy loops, a thousand times a
    // second at most.
    virtual void collectKeys() = 0;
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
    // The names in the working directory, for the directory listing.
    virtual DirectoryContents workingDirectory() = 0;

    // Files a program reads (the viewer's). Opening never waits, nor does a
    // read: it gives what the file has now. A directory is refused.
    virtual FileOpening openForReading(const std::string& name) = 0;
    virtual FileChunk readFile(int file, std::span<unsigned char> buffer) = 0;
    // Blocks, using no CPU, until `file` may have more, a key comes or a
    // signal arrives.
    virtual void waitForFile(int file) = 0;
    virtual void closeFile(int file) = 0;

    // Shows the picture the program ends on, with the cursor hidden; the
    // console then throws ProgramEnded or ProgramFailed.
    virtual void showLastPicture(const Screen& screen) = 0;

protected:
    bool mayHaveKeys_ = true;
};

}  // namespace con
