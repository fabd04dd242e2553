// What the Linux terminal's services need of its device: signals handled
// between their steps, and the device's one wait, over the keyboard, the
// signals and a file at once.
#pragma once

namespace con {

class InputWait {
public:
    virtual ~InputWait() = default;
    // Never blocks: acts on the signals that have arrived.
    virtual void handleSignals() = 0;
    // Blocks, using no CPU, until a key, a signal or the readable `file` (-1
    // for none) wakes it, then queues what was typed.
    virtual void blockForInput(int file) = 0;
};

}  // namespace con
