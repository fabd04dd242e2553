// The recording terminal: keys pass from the inner queue into its own, and
// into the log, at the moment they are first seen.
#include "recording_terminal.hpp"

namespace con {

void RecordingTerminal::drain() {
    for (std::string key = inner_.takeQueuedKey(); !key.empty(); key = inner_.takeQueuedKey()) {
        log_.keyPressed(key);
        queue_.push_back(std::move(key));
    }
}

std::string RecordingTerminal::takeQueuedKey() {
    drain();
    if (queue_.empty()) return {};
    std::string key = std::move(queue_.front());
    queue_.pop_front();
    return key;
}

void RecordingTerminal::queueTypedKeys() {
    inner_.queueTypedKeys();
    drain();
}

// Keys sent before the wait began are queued first, so that only a key
// pressed after it ends the wait.
void RecordingTerminal::blockForNewKey() {
    inner_.queueTypedKeys();
    drain();
    inner_.blockForNewKey();
    drain();
}

void RecordingTerminal::blockForQueuedKey() {
    drain();
    if (!queue_.empty()) return;
    inner_.blockForQueuedKey();
    drain();
}

}  // namespace con
