// A terminal that passes every call on to another one, for the terminals that
// change one thing about it: a fixed start clock, keys written to a log.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "terminal.hpp"

namespace con {

class ForwardingTerminal : public Terminal {
public:
    explicit ForwardingTerminal(Terminal& inner) : inner_(inner) {}

    void present(const Screen& screen, bool cursorVisible) override { inner_.present(screen, cursorVisible); }
    std::string takeKey() override { return inner_.takeKey(); }
    void collectKeys() override { inner_.collectKeys(); }
    void waitForNewKey() override { inner_.waitForNewKey(); }
    void waitForQueuedKey() override { inner_.waitForQueuedKey(); }
    double now() override { return inner_.now(); }
    void sleepUntil(double time) override { inner_.sleepUntil(time); }
    TimeOfDay timeOfDay() override { return inner_.timeOfDay(); }
    void startTone(int frequency, double seconds) override { inner_.startTone(frequency, seconds); }
    void writePort(int port, int value) override { inner_.writePort(port, value); }
    std::string runShell(std::string_view line) override { return inner_.runShell(line); }
    DirectoryContents workingDirectory() override { return inner_.workingDirectory(); }
    FileOpening openForReading(const std::string& name) override { return inner_.openForReading(name); }
    FileChunk readFile(int file, std::span<unsigned char> buffer) override { return inner_.readFile(file, buffer); }
    void waitForFile(int file) override { inner_.waitForFile(file); }
    void closeFile(int file) override { inner_.closeFile(file); }
    void showLastPicture(const Screen& screen) override { inner_.showLastPicture(screen); }

protected:
    Terminal& inner_;
};

// The clock says the given time of day: a game seeded from it is the game of
// that time.
class FixedClockTerminal final : public ForwardingTerminal {
public:
    FixedClockTerminal(Terminal& inner, TimeOfDay clock) : ForwardingTerminal(inner), clock_(clock) {}
    TimeOfDay timeOfDay() override { return clock_; }

private:
    TimeOfDay clock_;
};

}  // namespace con
