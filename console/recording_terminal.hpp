// A terminal that writes down every key the keyboard delivers, for
// recordings of a game.
#pragma once

#include <deque>
#include <string>

#include "forwarding_terminal.hpp"

namespace con {

// Where a recording terminal sends each key, in the order the keyboard
// delivered them.
class KeyLog {
public:
    virtual ~KeyLog() = default;
    virtual void keyPressed(const std::string& key) = 0;
};

// Hands every key the keyboard delivers to a log as it joins the queue, also
// keys the program never reads (typed ahead of its end). The keys are moved
// out of the inner terminal's queue into this one's, which keeps the rules of
// the keyboard queue: a new key is one pressed after the wait began.
class RecordingTerminal final : public ForwardingTerminal {
public:
    RecordingTerminal(Terminal& inner, KeyLog& log) : ForwardingTerminal(inner), log_(log) {}

    std::string takeQueuedKey() override;
    void queueTypedKeys() override;
    void blockForQueuedKey() override;
    void blockForNewKey() override;

private:
    // Moves every key the inner queue holds into this one.
    void drain();

    KeyLog& log_;
    std::deque<std::string> queue_;
};

}  // namespace con
