// The console on a real Linux terminal (first cut: full repaints, plain keys).
#include "linux_terminal.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

#include "cp437.hpp"

namespace con {

namespace {

// The cells number colours with blue in bit 0 and red in bit 2, while ANSI codes put red lowest,
// so the tables swap the two: colour 1 gives 34 and colour 4 gives 31. Colours 8 to 15 take the
// bright codes from 90 on.
constexpr const char* kAnsiFg[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                     "90", "94", "92", "96", "91", "95", "93", "97"};
constexpr const char* kAnsiBg[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};

// Output and input take separate paths: present builds a whole frame as one string and writes it
// at once, while typed bytes pass through readAvailable into queue_, from which takeKey hands them
// out oldest first.
class LinuxTerminal : public Terminal {
public:
    LinuxTerminal() {
        tcgetattr(STDIN_FILENO, &saved_);
        termios raw = saved_;
        // Without ICANON bytes arrive before Enter is pressed, and without ECHO they do not appear
        // over the picture. The other local flags stay as they were, so signal keys such as Ctrl-C
        // keep working if they did before.
        raw.c_lflag &= ~(ICANON | ECHO);
        // With VMIN and VTIME both 0, read returns at once with 0 when nothing is typed. The loop
        // in readAvailable depends on this to end; a blocking read would hang takeKey.
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    }

    void restore() {
        std::string out = "\x1b[0m\x1b[?25h";
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }

    void present(const Screen& s, bool cursorVisible) override {
        std::string out = "\x1b[?25l\x1b[H";
        for (int r = 1; r <= kRows; ++r) {
            out += "\x1b[" + std::to_string(r) + "H";
            for (int c = 1; c <= s.width(); ++c) {
                const Cell& cell = s.at(r, c);
                // The leading 0 resets all attributes, so blink from the cell before does not
                // carry over.
                out += "\x1b[0;";
                out += kAnsiFg[cell.fg & 15];
                out += ';';
                out += kAnsiBg[cell.bg & 7];
                if (cell.blink) out += ";5";
                out += 'm';
                out += cp437Glyph(cell.byte);
            }
        }
        // The model's cursor column may lie past the last column; it is then drawn on the last
        // one.
        const int col = s.cursorCol() > s.width() ? s.width() : s.cursorCol();
        out += "\x1b[" + std::to_string(s.cursorRow()) + ";" + std::to_string(col) + "H";
        if (cursorVisible) out += "\x1b[?25h";
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }

    std::string takeKey() override {
        readAvailable();
        if (queue_.empty()) return {};
        std::string k = queue_.front();
        queue_.pop_front();
        return k;
    }

    void waitForNewKey() override {
        readAvailable();
        // Counted after a first read, so keys already typed do not end the wait; only a queue that
        // grows does.
        const std::size_t before = queue_.size();
        while (queue_.size() == before) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            poll(&p, 1, -1);
            readAvailable();
        }
    }

    double now() override {
        // The monotonic clock does not jump when the system time is set, so times given to
        // sleepUntil must come from now(), not from timeOfDay().
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    void sleepUntil(double time) override {
        const double left = time - now();
        if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }

    TimeOfDay timeOfDay() override {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        tm local{};
        localtime_r(&t.tv_sec, &local);
        // Nanoseconds are cut down to hundredths: 987654321 gives 98.
        return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(t.tv_nsec / 10000000)};
    }

    void startTone(int, double) override {}
    void writePort(int, int) override {}
    std::string runShell(std::string_view) override { return {}; }

    [[noreturn]] void endProgram(const Screen& screen) override {
        present(screen, false);
        // The picture goes out first, since restore resets the colours and shows the cursor again.
        // std::exit does not unwind the stack, so the settings have to be put back by hand.
        restore();
        std::exit(0);
    }

    [[noreturn]] void exitWithError(const Screen&, std::string_view message) override {
        restore();
        std::cerr << message << '\n';
        std::exit(1);
    }

private:
    void readAvailable() {
        char buf[256];
        for (;;) {
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) return;
            for (ssize_t i = 0; i < n; ++i) {
                auto b = static_cast<unsigned char>(buf[i]);
                // Enter usually arrives as line feed and Backspace as 127; they are turned into
                // the bytes of keys::enter and keys::backspace, which programs compare with.
                if (b == 10) b = 13;
                if (b == 127) b = 8;
                queue_.emplace_back(1, static_cast<char>(b));
            }
        }
    }

    termios saved_{};
    std::deque<std::string> queue_;
};

}  // namespace

void runOnTerminal(std::string_view programName, const std::function<void(Console&)>& program) {
    // Checked before LinuxTerminal is built, because its constructor reads and changes the
    // settings of stdin.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::cerr << programName << ": needs a terminal on stdin and stdout\n";
        std::exit(2);
    }
    LinuxTerminal terminal;
    Console console(terminal);
    try {
        program(console);
    } catch (const std::exception& e) {
        // The settings come back before the message is written, so that it appears in the default
        // colours.
        terminal.restore();
        std::cerr << programName << ": " << e.what() << '\n';
        std::exit(1);
    }
    terminal.endProgram(console.screen());
}

}  // namespace con
