// The console operations: screen operations go to the model, everything that
// waits or touches the machine goes to the terminal. The terminal is drawn
// only where the program is about to wait, and at most 60 times a second
// while a busy loop polls the keyboard.
#include "console.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "directory_listing.hpp"

namespace con {

namespace {

// The one throttle of busy polling. A busy loop polls millions of times a
// second: reading the clock on every poll would cost more than the loop's own
// work, and a look at the keyboard is a system call, so the clock is read
// every 64th poll (Console::kPollsPerClockCheck), the keyboard looked at
// every millisecond and the screen drawn every 1/60 s.
constexpr double kKeyboardSeconds = 0.001;
constexpr double kPollFrameSeconds = 1.0 / 60.0;
constexpr std::size_t kLongestLine = 255;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBackspace = 8;
constexpr int kLowestTone = 37;
constexpr int kHighestTone = 32767;
// The PC timer counts a tone's length in 16 bits.
constexpr double kLongestToneTicks = 65535.0;

int whole(double v, int lo, int hi) { return std::clamp(static_cast<int>(roundToWhole(v)), lo, hi); }

// Shows the cursor for the time of a line input or a command, and puts back
// what was shown before, also when a test terminal ends the program meanwhile.
class CursorShown {
public:
    explicit CursorShown(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~CursorShown() { flag_ = before_; }
    CursorShown(const CursorShown&) = delete;
    CursorShown& operator=(const CursorShown&) = delete;

private:
    bool& flag_;
    bool before_;
};

// A frequency between silence and the lowest tone goes to whichever is nearer.
int toneFrequency(double frequency) {
    const int f = whole(frequency, 0, kHighestTone);
    if (f == 0 || f >= kLowestTone) return f;
    return f * 2 < kLowestTone ? 0 : kLowestTone;
}

bool isItemSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// One item of a typed line: a quoted text, or the text up to the first comma
// with trailing spaces removed. Empty when anything is left after the item,
// and then `ok` is false.
std::string takeItem(std::string_view line, bool& ok) {
    std::size_t pos = 0;
    while (pos < line.size() && isItemSpace(line[pos])) ++pos;
    std::string item;
    if (pos < line.size() && line[pos] == '"') {
        const std::size_t close = line.find('"', pos + 1);
        const std::size_t end = close == std::string_view::npos ? line.size() : close;
        item = line.substr(pos + 1, end - pos - 1);
        pos = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        const std::size_t comma = line.find(',', pos);
        const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
        item = line.substr(pos, end - pos);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        pos = end;
    }
    while (pos < line.size() && isItemSpace(line[pos])) ++pos;
    ok = pos == line.size();
    return ok ? item : std::string();
}

}  // namespace

Console::Console(Terminal& terminal) : terminal_(terminal) {
    const Services offered = terminal.services();
    tones_ = offered.tones ? offered.tones : &silence_;
    files_ = offered.files ? offered.files : &noFiles_;
    shell_ = offered.shell ? offered.shell : &emptyDirectory_;
    ports_ = offered.ports ? offered.ports : &portLatch_;
}

void Console::present() {
    terminal_.present(screen_, cursorShown_);
    lastPresent_ = terminal_.now();
}

void Console::clearScreen() { screen_.clear(); }

void Console::printTextZone(std::string_view text) { screen_.printTextZone(text); }

void Console::printNumber(double value) { screen_.printNumber(value); }

void Console::setGraphicsMode() { screen_.setGraphicsMode(); }

void Console::restoreScreen(const Screen& saved) { screen_.restore(saved); }

std::string Console::pollKeySlowly() {
    if (pollsSinceClock_ >= kPollsPerClockCheck) {
        pollsSinceClock_ = 0;
        const double t = terminal_.now();
        if (t - lastPresent_ >= kPollFrameSeconds) present();
        if (t - lastCollect_ >= kKeyboardSeconds) {
            lastCollect_ = t;
            terminal_.queueTypedKeys();
        }
    }
    return terminal_.mayHaveKeys() ? terminal_.takeQueuedKey() : std::string();
}

std::string Console::readKey() {
    for (;;) {
        std::string key = terminal_.takeQueuedKey();
        if (!key.empty()) return key;
        present();
        terminal_.blockForQueuedKey();
    }
}

// Echoes typed bytes at the cursor; Backspace blanks the last echoed byte and
// puts the cursor on its cell. Each byte's cell is remembered as it is
// written, because a wrap can come from row 25 (the byte before stays on row
// 25) or scroll the viewport (the bytes above move up a row).
std::string Console::readTypedLine() {
    struct Echoed {
        int row;
        int col;
    };
    std::string typed;
    std::vector<Echoed> cells;
    for (;;) {
        const std::string key = readKey();
        if (key.size() != 1) continue;
        const auto byte = static_cast<std::uint8_t>(key[0]);
        if (byte == kEnter) return typed;
        if (byte == kBackspace) {
            if (typed.empty()) continue;
            typed.pop_back();
            const Echoed last = cells.back();
            cells.pop_back();
            screen_.locate(last.row, last.col);
            screen_.writeByte(' ');
            screen_.locate(last.row, last.col);
        } else if (byte >= 32 && typed.size() < kLongestLine) {
            const bool scrolls = screen_.cursorCol() > screen_.width() && screen_.cursorRow() >= kViewportRows;
            typed.push_back(key[0]);
            screen_.writeByte(byte);
            if (scrolls) {
                for (Echoed& e : cells)
                    if (e.row <= kViewportRows) --e.row;
            }
            cells.push_back({screen_.cursorRow(), screen_.cursorCol() - 1});
        }
    }
}

std::string Console::inputLine(std::string_view prompt) {
    const CursorShown shown(cursorShown_);
    for (;;) {
        for (char c : prompt) screen_.writeByte(static_cast<std::uint8_t>(c));
        const std::string line = readTypedLine();
        screen_.newline();
        bool ok = false;
        std::string item = takeItem(line, ok);
        if (ok) return item;
        screen_.printText("Redo from start");
    }
}

// A tone asked for while the one before still sounds is handed over at
// once, so the speaker sounds it straight after that one, and the program
// then waits for that one's end; a late wake-up (a busy machine) neither
// delays the new tone nor moves its end.
void Console::tone(double frequency, double ticks) {
    const double seconds = std::clamp(ticks, 0.0, kLongestToneTicks) * kTickSeconds;
    const double asked = terminal_.now();
    const bool sounding = asked < toneEnd_;
    if (sounding) present();
    tones_->startTone(toneFrequency(frequency), seconds);
    if (sounding) terminal_.sleepUntil(toneEnd_);
    toneEnd_ = std::max(asked, toneEnd_) + seconds;
}

void Console::waitForKey() {
    present();
    terminal_.blockForNewKey();
}

// A port number is unsigned 16-bit, beyond the signed range of roundToWhole.
void Console::writePort(double port, double value) {
    const double p = std::isnan(port) ? 0.0 : std::clamp(port, 0.0, 65535.0);
    ports_->writePort(static_cast<int>(std::nearbyint(p)), whole(value, 0, 255));
}

void Console::runCommand(std::string_view line) {
    const CursorShown shown(cursorShown_);
    present();
    if (line == "dir /w /p") {
        listDirectory(*this, shell_->workingDirectory());
    } else {
        for (char c : shell_->runShell(line)) {
            if (c == '\n')
                screen_.newline();
            else if (c != '\r')
                screen_.writeByte(static_cast<std::uint8_t>(c));
        }
    }
    present();
}

FileChunk Console::readFile(int file, std::span<unsigned char> buffer) {
    FileChunk chunk = files_->readFile(file, buffer);
    if (chunk.status == FileChunk::Status::waiting) {
        present();
        files_->blockForFile(file);
    }
    return chunk;
}

void Console::endProgram() {
    terminal_.showLastPicture(screen_);
    throw ProgramEnded{};
}

void Console::exitWithError(std::string_view message) {
    terminal_.showLastPicture(screen_);
    throw ProgramFailed{std::string(message)};
}

}  // namespace con
