// A terminal that passes every call on to another one, for the terminals that
// change one thing about it: a fixed start clock, keys written to a log.
#pragma once

#include <string>

#include "terminal.hpp"

namespace con {

class ForwardingTerminal : public Terminal {
public:
    explicit ForwardingTerminal(Terminal& inner) : inner_(inner) {}

    void present(const Screen& screen, bool cursorVisible) override { inner_.present(screen, cursorVisible); }
    void showLastPicture(const Screen& screen) override { inner_.showLastPicture(screen); }
    std::string takeQueuedKey() override { return inner_.takeQueuedKey(); }
    void queueTypedKeys() override { inner_.queueTypedKeys(); }
    void blockForQueuedKey() override { inner_.blockForQueuedKey(); }
    void blockForNewKey() override { inner_.blockForNewKey(); }
    double now() override { return inner_.now(); }
    void sleepUntil(double time) override { inner_.sleepUntil(time); }
    TimeOfDay timeOfDay() override { return inner_.timeOfDay(); }
    Services services() override { return inner_.services(); }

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
