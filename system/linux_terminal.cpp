// The console on a real Linux terminal: frames from the frame writer in one
// write each, keys from the key decoder, waits in poll(2), and the terminal
// given back on every way out.
#include "system/linux_terminal.hpp"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <exception>
#include <iostream>
#include <string>

#include "console/frame_writer.hpp"
#include "console/key_decoder.hpp"
#include "system/shell_command.hpp"
#include "system/terminal_session.hpp"

namespace con {

namespace {

// Between two looks at the keyboard a busy loop gets this long, so that a
// pollKey per byte of a large file costs no system call.
constexpr double kReadInterval = 0.001;
// Even the clock is read only on every so many empty polls.
constexpr int kPollsPerClockRead = 64;
// An Esc followed by nothing within this time is the Esc key.
constexpr double kEscapeWait = 0.025;

// Tones and key timeouts are measured on the kernel's monotonic clock, asked
// directly: where the process's clocks are pinned to a fixed time of day
// (to replay a game), waits must still end in real time.
double monotonicSeconds() {
    timespec t{};
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

ColorDepth colorDepthFromEnvironment() {
    const char* colorterm = std::getenv("COLORTERM");
    const std::string_view value = colorterm ? colorterm : "";
    return value == "truecolor" || value == "24bit" ? ColorDepth::trueColor : ColorDepth::basic;
}

int milliseconds(double seconds) {
    return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000.0) + 1;
}

class LinuxTerminal final : public Terminal {
public:
    explicit LinuxTerminal(std::string_view programName)
        : name_(programName), writer_(colorDepthFromEnvironment()) {
        serviceSignals(true);
    }

    void present(const Screen& screen, bool cursorVisible) override {
        serviceSignals();
        writeAll(writer_.frame(screen, cursorVisible));
        presented_ = true;
    }

    std::string takeKey() override {
        serviceSignals();
        if (queue_.empty() && ++emptyPolls_ >= kPollsPerClockRead) {
            emptyPolls_ = 0;
            const double t = monotonicSeconds();
            if (t - lastRead_ >= kReadInterval) {
                lastRead_ = t;
                readInput(t);
            }
        }
        if (queue_.empty()) return {};
        std::string key = std::move(queue_.front());
        queue_.pop_front();
        return key;
    }

    void waitForNewKey() override {
        serviceSignals();
        readInput(monotonicSeconds());
        waitForQueueLength(queue_.size() + 1);
    }

    void waitForQueuedKey() override {
        serviceSignals();
        readInput(monotonicSeconds());
        waitForQueueLength(1);
    }

    // Waits in poll(2) until the keyboard has delivered `length` keys.
    void waitForQueueLength(std::size_t length) {
        while (queue_.size() < length) {
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {session_.wakeFd(), POLLIN, 0}};
            const int timeout = decoder_.escapePending() ? milliseconds(escapeAt_ + kEscapeWait - monotonicSeconds()) : -1;
            if (poll(fds, 2, timeout) < 0 && errno != EINTR) hangUp();
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) hangUp();
            serviceSignals();
            readInput(monotonicSeconds());
        }
    }

    double now() override { return monotonicSeconds(); }

    void sleepUntil(double time) override {
        for (double left = time - now(); left > 0; left = time - now()) {
            pollfd wake{session_.wakeFd(), POLLIN, 0};
            poll(&wake, 1, milliseconds(left));
            serviceSignals();
        }
    }

    TimeOfDay timeOfDay() override {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        tm local{};
        localtime_r(&t.tv_sec, &local);
        return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(t.tv_nsec / 10'000'000)};
    }

    // There is no speaker to drive, and the terminal bell would be no tone:
    // tones are silent, their timing is kept by the console.
    void startTone(int, double) override {}

    // No I/O ports to reach from here.
    void writePort(int, int) override {}

    std::string runShell(std::string_view line) override {
        serviceSignals();
        session_.leaveRaw();
        std::string output = captureShellOutput(line, session_.wakeFd(), [this] {
            session_.clearWake();
            return session_.terminateRequested() != 0;
        });
        session_.enterRaw();
        // What the command read from the terminal was echoed there.
        writer_.forget();
        serviceSignals();
        return output;
    }

    [[noreturn]] void endProgram(const Screen& screen) override {
        present(screen, false);
        giveBack();
        std::exit(0);
    }

    [[noreturn]] void exitWithError(const Screen& screen, std::string_view message) override {
        present(screen, false);
        fail(message);
    }

    [[noreturn]] void fail(std::string_view message) {
        giveBack();
        std::cerr << message << '\n';
        std::exit(1);
    }

private:
    // Signals are handled here, between frames: a terminating one gives the
    // terminal back and ends the program, Ctrl-Z suspends, and a resize or a
    // resume redraws the whole picture once the window is large enough.
    void serviceSignals(bool checkSize = false) {
        if (!checkSize && !session_.signalPending()) return;
        bool redraw = false;
        for (;;) {
            const SignalEvents ev = session_.takeSignals();
            if (ev.terminate != 0) {
                giveBack();
                session_.dieBy(ev.terminate);
            }
            if (ev.suspend) {
                if (presented_) writeAll(writer_.release());
                session_.suspend();
            }
            if (ev.resumed) session_.enterRaw();
            if (ev.suspend || ev.resumed || ev.resized) redraw = checkSize = true;
            if (!checkSize || largeEnough()) break;
            showSizeNotice();
            redraw = true;
            session_.waitForSignal();
        }
        if (redraw) {
            writer_.forget();
            if (presented_) writeAll(writer_.repaint());
        }
    }

    bool largeEnough() const {
        const TerminalSize size = session_.size();
        // A terminal that does not tell its size is taken to be large enough.
        return size.rows == 0 || (size.rows >= kRows && size.cols >= kTerminalColumns);
    }

    void showSizeNotice() {
        std::string notice = name_ + " tarvitsee 80 x 25 merkin ikkunan";
        const TerminalSize size = session_.size();
        if (size.cols > 1 && notice.size() >= static_cast<std::size_t>(size.cols))
            notice.resize(static_cast<std::size_t>(size.cols - 1));
        writeAll("\x1b[0m\x1b[H\x1b[2J" + notice);
    }

    void readInput(double t) {
        char buf[4096];
        for (;;) {
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) break;
            const bool wasPending = decoder_.escapePending();
            for (std::string& key : decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n))))
                queue_.push_back(std::move(key));
            if (decoder_.escapePending() && !wasPending) escapeAt_ = t;
        }
        if (decoder_.escapePending() && t - escapeAt_ >= kEscapeWait)
            for (std::string& key : decoder_.timeout()) queue_.push_back(std::move(key));
    }

    // Blocking writes of one frame; a signal in the middle does not cut it.
    void writeAll(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    void giveBack() {
        if (givenBack_) return;
        givenBack_ = true;
        writeAll(presented_ ? std::string_view(writer_.release()) : "\x1b[0m\x1b[?25h");
        session_.leaveRaw();
    }

    // The terminal went away: nothing left to draw on or read from.
    [[noreturn]] void hangUp() {
        giveBack();
        session_.dieBy(SIGHUP);
    }

    std::string name_;
    TerminalSession session_;
    FrameWriter writer_;
    KeyDecoder decoder_;
    std::deque<std::string> queue_;
    double lastRead_ = -1.0;
    int emptyPolls_ = 0;
    double escapeAt_ = 0.0;
    bool presented_ = false;
    bool givenBack_ = false;
};

}  // namespace

void runOnTerminal(std::string_view programName, const std::function<void(Console&)>& program) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::cerr << programName << ": needs a terminal on stdin and stdout\n";
        std::exit(2);
    }
    LinuxTerminal terminal(programName);
    Console console(terminal);
    try {
        program(console);
    } catch (const std::exception& e) {
        terminal.fail(std::string(programName) + ": " + e.what());
    } catch (...) {
        terminal.fail(std::string(programName) + ": unexpected failure");
    }
    terminal.endProgram(console.screen());
}

}  // namespace con
