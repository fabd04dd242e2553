// The console on a real Linux terminal, the system layer's implementation of
// console/terminal.hpp: frames from the frame writer in one write each, keys
// from the key decoder, waits in poll(2). Every way out is an exception that
// runOnTerminal catches; it gives the terminal back in one place and ends
// with the status.
#include "system/linux_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "console/escape_codes.hpp"
#include "console/frame_writer.hpp"
#include "console/key_decoder.hpp"
#include "console/key_queue.hpp"
#include "console/window_size.hpp"
#include "sound/open_speaker.hpp"
#include "system/directory_reader.hpp"
#include "system/shell_command.hpp"
#include "system/terminal_session.hpp"

namespace con {

namespace {

// Tones and key timeouts are measured on the monotonic clock, which no
// setting of the time of day moves; the C library reads it without a system
// call.
double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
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

// A flood of keys is read in bounded steps, so the program gets back to its
// own work and its signals in between.
constexpr int kReadsPerLook = 16;

bool hungUp(short revents) { return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

class LinuxTerminal final : public Terminal {
public:
    explicit LinuxTerminal(std::string_view programName)
        : name_(programName), writer_(colorDepthFromEnvironment()) {}

    // Waits, if need be, for a window large enough for the picture.
    void start() { serviceSignals(true); }

    void present(const Screen& screen, bool cursorVisible) override {
        // Whether row 25 shows something decides whether a window of 24 rows
        // is enough, so a change is checked against the window.
        const int needed = rowsNeeded(screen);
        const bool neededChanged = needed != rowsNeeded_;
        rowsNeeded_ = needed;
        serviceSignals(neededChanged);
        writeAll(writer_.frame(screen, cursorVisible));
        presented_ = true;
    }

    std::string takeKey() override {
        serviceSignals();
        std::string key = queue_.take();
        mayHaveKeys_ = !queue_.empty();
        return key;
    }

    void collectKeys() override {
        serviceSignals();
        readInput(monotonicSeconds());
    }

    // Counts arrivals rather than queued keys, so that a key pressed while
    // the queue is full still ends the wait.
    void waitForNewKey() override {
        serviceSignals();
        readInput(monotonicSeconds());
        const unsigned long before = queue_.arrived();
        while (queue_.arrived() == before) waitForInput(-1);
    }

    void waitForQueuedKey() override {
        serviceSignals();
        readInput(monotonicSeconds());
        while (queue_.empty()) waitForInput(-1);
    }

    // Waits in poll(2) for the keyboard, a signal or the readable `file`,
    // until the decoder's deadline at most, then takes what came.
    void waitForInput(int file) {
        pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {session_.wakeFd(), POLLIN, 0}, {file, POLLIN, 0}};
        const std::optional<double> deadline = decoder_.deadline();
        const int timeout = deadline ? milliseconds(*deadline - monotonicSeconds()) : -1;
        if (poll(fds, file < 0 ? 2 : 3, timeout) < 0 && errno != EINTR) hangUp();
        if (hungUp(fds[0].revents)) hangUp();
        serviceSignals();
        readInput(monotonicSeconds());
    }

    // The file is opened without waiting (a FIFO without a writer would
    // block an ordinary open), and a directory is refused here, as its reads
    // would fail only later.
    FileOpening openForReading(const std::string& name) override {
        serviceSignals();
        const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return {-1, std::strerror(errno)};
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            close(fd);
            return {-1, std::strerror(EISDIR)};
        }
        return {fd, {}};
    }

    FileChunk readFile(int file, std::span<unsigned char> buffer) override {
        serviceSignals();
        const ssize_t n = read(file, buffer.data(), buffer.size());
        if (n > 0) return {FileChunk::Status::data, static_cast<std::size_t>(n), {}};
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) return {FileChunk::Status::waiting, 0, {}};
            return {FileChunk::Status::failed, 0, std::strerror(errno)};
        }
        // A FIFO that no writer has opened yet reads as empty, but poll(2)
        // does not call it readable: its data is still to come.
        pollfd p{file, POLLIN, 0};
        const bool ended = poll(&p, 1, 0) != 0;
        return {ended ? FileChunk::Status::end : FileChunk::Status::waiting, 0, {}};
    }

    void waitForFile(int file) override {
        serviceSignals();
        waitForInput(file);
    }

    void closeFile(int file) override { close(file); }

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

    // The speaker only sounds; the console keeps the timing. It is opened at
    // the first tone, so that a program without tones (the viewer, the
    // advert) never touches a sound device nor VIMBA_SOUND's file.
    void startTone(int frequency, double seconds) override {
        if (!speaker_)
            speaker_ = sound::openSpeaker(STDOUT_FILENO, monotonicSeconds, [this] { writeAll(escape::kBell); });
        speaker_->start(monotonicSeconds(), frequency, seconds);
    }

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

    DirectoryContents workingDirectory() override {
        std::error_code ec;
        return readDirectory(std::filesystem::current_path(ec));
    }

    void showLastPicture(const Screen& screen) override { present(screen, false); }

    // A tone still sounding stops, and its file is completed; colours reset,
    // the cursor shown where the console's stood, the modes as they were
    // found.
    void giveBack() {
        if (speaker_) speaker_->stop(monotonicSeconds());
        writeAll(presented_ ? std::string_view(writer_.release()) : escape::kResetAndShowCursor);
        session_.leaveRaw();
    }

    [[noreturn]] void endBySignal(int signal) { session_.dieBy(signal); }

private:
    // Signals are handled here, between frames: a terminating one gives the
    // terminal back and ends the program, Ctrl-Z suspends, and a resize or a
    // resume redraws the whole picture once the window is large enough.
    // While it is too small a notice stands instead, and keys typed then are
    // dropped: the program cannot be seen acting on them.
    void serviceSignals(bool checkSize = false) {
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
    void waitForSignalDroppingKeys() {
        while (!session_.signalPending()) {
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {session_.wakeFd(), POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) hangUp();
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) hangUp();
            if (fds[0].revents & POLLIN) dropTypedKeys();
        }
    }

    void dropTypedKeys() {
        char buf[4096];
        while (read(STDIN_FILENO, buf, sizeof buf) > 0) {
        }
    }

    // Raw reads return 0 both when nothing was typed and at the end of the
    // input; poll(2) tells the two apart. A keyboard that has ended or
    // fails is a terminal gone.
    void readInput(double t) {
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
            queue_.push(decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), t));
        }
        queue_.push(decoder_.resolve(t));
        mayHaveKeys_ = !queue_.empty();
    }

    // Writes a frame whole while the terminal reads; stdout does not block,
    // so a terminal that has stopped reading is waited for in poll(2)
    // together with the signals. Once a terminating signal has come, or the
    // terminal fails, what it has not taken is dropped.
    void writeAll(std::string_view bytes) {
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

    // The terminal went away: nothing left to draw on or read from.
    [[noreturn]] void hangUp() { throw ProgramKilled{SIGHUP}; }

    std::string name_;
    TerminalSession session_;
    FrameWriter writer_;
    KeyDecoder decoder_;
    KeyQueue queue_;
    WindowSize window_;
    int rowsNeeded_ = kViewportRows;
    std::unique_ptr<sound::Speaker> speaker_;
    bool presented_ = false;
};

// How a program ended: the status, a line for stderr, or a signal to die by.
struct Ending {
    int status = 0;
    std::string message;
    int signal = 0;
};

Ending runToEnd(LinuxTerminal& terminal, std::string_view programName,
                const std::function<void(Terminal&)>& program) {
    try {
        terminal.start();
        program(terminal);
        return {};
    } catch (const ProgramEnded&) {
        return {};
    } catch (const ProgramFailed& failure) {
        return {1, failure.message};
    } catch (const ProgramKilled& killed) {
        return {128 + killed.signal, {}, killed.signal};
    } catch (const std::exception& e) {
        return {1, std::string(programName) + ": " + e.what()};
    } catch (...) {
        return {1, std::string(programName) + ": unexpected failure"};
    }
}

}  // namespace

int runOnTerminal(std::string_view programName, const std::function<void(Terminal&)>& program) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::cerr << programName << ": needs a terminal on stdin and stdout\n";
        return 2;
    }
    LinuxTerminal terminal(programName);
    const Ending ending = runToEnd(terminal, programName, program);
    terminal.giveBack();
    if (ending.signal != 0) terminal.endBySignal(ending.signal);
    if (!ending.message.empty()) std::cerr << ending.message << '\n';
    return ending.status;
}

int runOnTerminal(std::string_view programName, const std::function<void(Console&)>& program) {
    return runOnTerminal(programName, [&program](Terminal& terminal) {
        Console console(terminal);
        program(console);
        console.endProgram();
    });
}

}  // namespace con
