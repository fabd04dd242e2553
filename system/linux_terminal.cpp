// The Linux terminal's core: frames in one write each, keys through the
// decoder into the bounded queue, every wait in poll(2) over the keyboard and
// the signals' self-pipe, and the notice while the window is too small.
// Every way out is an exception that runOnTerminal catches.
#include "system/linux_terminal.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/escape_codes.hpp"
#include "system/clocks.hpp"

namespace con {

namespace {

ColorDepth colorDepthFromEnvironment() {
    const char* colorterm = std::getenv("COLORTERM");
    const std::string_view value = colorterm ? colorterm : "";
    return value == "truecolor" || value == "24bit" ? ColorDepth::trueColor : ColorDepth::basic;
}

int milliseconds(double seconds) {
    return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000.0) + 1;
}

// A flood of keys is read in bounded steps, so the program gets back to its
// own work and its signals in between.
constexpr int kReadsPerLook = 16;

bool hungUp(short revents) { return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

}  // namespace

LinuxTerminal::LinuxTerminal(std::string_view programName)
    : name_(programName),
      tones_(STDOUT_FILENO, [this] { writeAll(escape::kBell); }),
      writer_(colorDepthFromEnvironment()),
      files_(*this),
      shell_(*this) {}

void LinuxTerminal::present(const Screen& screen, bool cursorVisible) {
    // Whether row 25 shows something decides whether a window of 24 rows is
    // enough, so a change is checked against the window.
    const int needed = rowsNeeded(screen);
    const bool neededChanged = needed != rowsNeeded_;
    rowsNeeded_ = needed;
    serviceSignals(neededChanged);
    writeAll(writer_.frame(screen, cursorVisible));
    presented_ = true;
}

// A terminal that has gone away ends the program at once, with keys still
// queued or not. It is looked for at every few keys taken: a flood of keys
// taken one by one would otherwise cost a system call each. A program that
// takes its keys slowly waits between them, and every wait sees a hang-up.
std::string LinuxTerminal::takeQueuedKey() {
    serviceSignals();
    if (!queue_.empty() && ++takenSinceHangUpLook_ >= kKeysPerHangUpLook) {
        takenSinceHangUpLook_ = 0;
        checkHangUp();
    }
    std::string key = queue_.take();
    setMayHaveKeys(!queue_.empty());
    return key;
}

void LinuxTerminal::queueTypedKeys() {
    serviceSignals();
    readInput(monotonicSeconds());
}

void LinuxTerminal::blockForQueuedKey() {
    serviceSignals();
    readInput(monotonicSeconds());
    while (queue_.empty()) blockForInput(-1);
}

// Counts arrivals rather than queued keys, so that a key pressed while the
// queue is full still ends the wait.
void LinuxTerminal::blockForNewKey() {
    serviceSignals();
    readInput(monotonicSeconds());
    const unsigned long before = queue_.arrived();
    while (queue_.arrived() == before) blockForInput(-1);
}

// Waits until the decoder's deadline at most, so a lone Esc is told from the
// start of an escape sequence.
void LinuxTerminal::blockForInput(int file) {
    pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {session_.wakeFd(), POLLIN, 0}, {file, POLLIN, 0}};
    const std::optional<double> deadline = decoder_.deadline();
    const int timeout = deadline ? milliseconds(*deadline - monotonicSeconds()) : -1;
    if (poll(fds, file < 0 ? 2 : 3, timeout) < 0 && errno != EINTR) hangUp();
    if (hungUp(fds[0].revents)) hangUp();
    serviceSignals();
    readInput(monotonicSeconds());
}

double LinuxTerminal::now() { return monotonicSeconds(); }

// A hang-up is reported whatever the events asked for, so the keyboard joins
// the wait without waking it for every key.
void LinuxTerminal::sleepUntil(double time) {
    for (double left = time - now(); left > 0; left = time - now()) {
        pollfd fds[2] = {{session_.wakeFd(), POLLIN, 0}, {STDIN_FILENO, 0, 0}};
        poll(fds, 2, milliseconds(left));
        if (hungUp(fds[1].revents)) hangUp();
        serviceSignals();
    }
}

TimeOfDay LinuxTerminal::timeOfDay() { return localTimeOfDay(); }

std::string LinuxTerminal::outsideRawMode(
    const std::function<std::string(int wakeFd, const std::function<bool()>& terminating)>& work) {
    serviceSignals();
    session_.leaveRaw();
    std::string output = work(session_.wakeFd(), [this] {
        session_.clearWake();
        return session_.terminateRequested() != 0;
    });
    session_.enterRaw();
    // What the command read from the terminal was echoed there.
    writer_.forget();
    serviceSignals();
    return output;
}

void LinuxTerminal::giveBack() {
    tones_.stop();
    writeAll(presented_ ? std::string_view(writer_.release()) : escape::kResetAndShowCursor);
    session_.leaveRaw();
}

// Signals are handled here, between frames: a terminating one gives the
// terminal back and ends the program, Ctrl-Z suspends, and a resize or a
// resume redraws the whole picture once the window is large enough.
// While it is too small a notice stands instead, and keys typed then are
// dropped: the program cannot be seen acting on them.
void LinuxTerminal::serviceSignals(bool checkSize) {
    if (!checkSize && !session_.signalPending()) return;
    bool redraw = false;
    bool noticeShown = false;
    for (;;) {
        const SignalEvents ev = session_.takeSignals();
        if (ev.terminate != 0) throw ProgramKilled{ev.terminate};
        if (ev.suspend) {
            if (presented_) writeAll(writer_.release());
            session_.suspend();
        }
        if (ev.resumed) session_.enterRaw();
        if (ev.suspend || ev.resumed || ev.resized) redraw = checkSize = true;
        if (!checkSize) break;
        const TerminalSize size = session_.size();
        window_ = {size.rows, size.cols};
        writer_.setRows(window_.rows == 0 ? kRows : window_.rows);
        if (windowFits(window_, rowsNeeded_)) break;
        // Keys typed before the notice keep their places in the queue.
        if (!noticeShown) readInput(monotonicSeconds());
        noticeShown = redraw = true;
        writeAll(std::string(escape::kResetAttributes) + std::string(escape::kHomeAndClear) +
                 sizeNotice(name_, rowsNeeded_, window_));
        waitForSignalDroppingKeys();
    }
    if (noticeShown) dropTypedKeys();
    // The writer draws 24 or 25 rows: a window of exactly that size and
    // 80 columns may be erased to its edges.
    if (checkSize)
        writer_.setExactFit(window_.cols == kTerminalColumns &&
                            (window_.rows == kRows || window_.rows == kViewportRows));
    if (redraw) {
        writer_.forget();
        if (presented_) writeAll(writer_.repaint());
    }
}

// Blocks, using no CPU, until a signal arrives (a resize, Ctrl-C),
// reading and dropping whatever is typed meanwhile.
void LinuxTerminal::waitForSignalDroppingKeys() {
    while (!session_.signalPending()) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {session_.wakeFd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) hangUp();
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) hangUp();
        if (fds[0].revents & POLLIN) dropTypedKeys();
    }
}

void LinuxTerminal::dropTypedKeys() {
    char buf[4096];
    while (read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
}

// Raw reads return 0 both when nothing was typed and at the end of the
// input; poll(2) tells the two apart. A keyboard that has ended or
// fails is a terminal gone.
void LinuxTerminal::readInput(double t) {
    char buf[4096];
    int emptyButReadable = 0;
    for (int i = 0; i < kReadsPerLook; ++i) {
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        if (n < 0) hangUp();
        if (n == 0) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) break;
            // Readable yet empty twice running (a key may have come in
            // between the first time): the end of the input.
            if (hungUp(p.revents) || ++emptyButReadable == 2) hangUp();
            continue;
        }
        emptyButReadable = 0;
        std::string_view typed(buf, static_cast<std::size_t>(n));
        // A flood into a full queue: its plain keys would only be dropped.
        if (queue_.full()) {
            const std::size_t dropped = decoder_.singleByteKeys(typed);
            queue_.arrivedWhileFull(dropped);
            typed.remove_prefix(dropped);
        }
        decoded_.clear();
        decoder_.feed(typed, t, decoded_);
        queue_.push(decoded_);
    }
    decoded_.clear();
    decoder_.resolve(t, decoded_);
    queue_.push(decoded_);
    setMayHaveKeys(!queue_.empty());
}

// Writes a frame whole while the terminal reads; stdout does not block,
// so a terminal that has stopped reading is waited for in poll(2)
// together with the signals. Once a terminating signal has come, or the
// terminal fails, what it has not taken is dropped.
void LinuxTerminal::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN || session_.terminateRequested() != 0) return;
        pollfd fds[2] = {{STDOUT_FILENO, POLLOUT, 0}, {session_.wakeFd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (hungUp(fds[0].revents)) return;
        if (fds[1].revents & POLLIN) session_.clearWake();
    }
}

void LinuxTerminal::checkHangUp() {
    pollfd p{STDIN_FILENO, 0, 0};
    if (poll(&p, 1, 0) > 0 && hungUp(p.revents)) hangUp();
}

// The terminal went away: nothing left to draw on or read from.
void LinuxTerminal::hangUp() { throw ProgramKilled{SIGHUP}; }

}  // namespace con
