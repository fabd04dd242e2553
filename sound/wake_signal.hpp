// How the program wakes an audio thread that sleeps without using the CPU:
// an eventfd, written without any lock, waited on in poll(2).
#pragma once

namespace sound {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void notify();
    // Sleeps until notified or `milliseconds` have passed (forever when
    // negative), and takes back the notifications.
    void wait(int milliseconds);

private:
    int fd_;
};

// Milliseconds to wait for `seconds`, rounded up.
int waitMilliseconds(double seconds);

}  // namespace sound
