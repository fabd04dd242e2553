// The operations the programs are written against, from clearScreen to
// endProgram. Screen operations go to the model; waits and keys go to the
// terminal, which is drawn before every wait; tones, files, commands and ports
// go to the terminal's services, or to their defaults where it has none.
#pragma once

#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "numbers.hpp"
#include "screen.hpp"
#include "terminal.hpp"

namespace con {

// A clock tick of the PC timer.
constexpr double kTickSeconds = 1.0 / 18.2;

class Console {
public:
    explicit Console(Terminal& terminal);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    const Screen& screen() const { return screen_; }
    Terminal& terminal() { return terminal_; }

    // Numeric arguments are reals: they go through roundToWhole and are then
    // pulled into range by the screen. The operations a program makes for
    // every letter it draws are inline.
    void clearScreen();
    void locate(double row, double col) { screen_.locate(roundToWhole(row), roundToWhole(col)); }
    void setColor(double foreground) { screen_.setColor(roundToWhole(foreground)); }
    void setColor(double foreground, double background) {
        screen_.setColor(roundToWhole(foreground), roundToWhole(background));
    }
    // Arguments that are whole numbers already skip the rounding.
    template <std::integral Row, std::integral Col>
    void locate(Row row, Col col) {
        screen_.locate(sixteenBits(row), sixteenBits(col));
    }
    template <std::integral Fg, std::integral Bg>
    void setColor(Fg foreground, Bg background) {
        screen_.setColor(sixteenBits(foreground), sixteenBits(background));
    }
    void printText(std::string_view text) {
        if (text.size() == 1)
            screen_.printByte(static_cast<std::uint8_t>(text[0]));
        else
            screen_.printText(text);
    }
    void printTextZone(std::string_view text);
    void printNumber(double value);
    void setGraphicsMode();
    // Puts back a screen saved from screen(): cells, cursor and colours.
    void restoreScreen(const Screen& saved);

    // Never blocks: the next queued key, or the empty text. Inline where it
    // costs nothing: between two looks at the clock, with the queue known to
    // be empty.
    std::string pollKey() {
        if (++pollsSinceClock_ < kPollsPerClockCheck && !terminal_.mayHaveKeys()) return {};
        return pollKeySlowly();
    }
    // Blocks, using no CPU, until a key is queued, and takes it.
    std::string readKey();
    std::string inputLine(std::string_view prompt);
    void tone(double frequency, double ticks);
    // Blocks, using no CPU, until a key is pressed after the call; the key
    // stays queued.
    void waitForKey();
    void writePort(double port, double value);
    void runCommand(std::string_view line);

    // Files the program reads, through the terminal.
    FileOpening openFile(const std::string& name) { return files_->openForReading(name); }
    // The next piece of `file`. When the file has nothing yet, the screen is
    // drawn and the wait lasts until the file may have more, a key comes or
    // a signal arrives; the caller then looks at the keys and reads again.
    FileChunk readFile(int file, std::span<unsigned char> buffer);
    void closeFile(int file) { files_->closeFile(file); }
    // Both end the program by throwing what the terminal's entry point
    // catches: status 0, or status 1 and one line on stderr.
    [[noreturn]] void endProgram();
    [[noreturn]] void exitWithError(std::string_view message);

    TimeOfDay timeOfDay() { return terminal_.timeOfDay(); }

private:
    // A whole number pulled into the range roundToWhole gives.
    template <std::integral T>
    static int sixteenBits(T v) {
        if (std::cmp_less(v, -32768)) return -32768;
        if (std::cmp_greater(v, 32767)) return 32767;
        return static_cast<int>(v);
    }

    // A busy loop reads the clock every this many polls.
    static constexpr int kPollsPerClockCheck = 64;

    std::string pollKeySlowly();
    void present();
    std::string readTypedLine();

    Terminal& terminal_;
    // The defaults of the services the terminal does not offer.
    Silence silence_;
    NoFiles noFiles_;
    EmptyDirectory emptyDirectory_;
    PortLatch portLatch_;
    ToneOutput* tones_;
    FileReader* files_;
    CommandShell* shell_;
    PortOutput* ports_;
    Screen screen_;
    double toneEnd_ = 0.0;
    double lastPresent_ = -1.0;
    double lastCollect_ = -1.0;
    int pollsSinceClock_ = 0;
    bool cursorShown_ = false;
};

}  // namespace con
