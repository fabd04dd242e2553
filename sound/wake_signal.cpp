// The eventfd behind WakeSignal.
#include "wake_signal.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sound {

WakeSignal::WakeSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) close(fd_);
}

void WakeSignal::notify() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
}

// Without an eventfd (the process ran out of descriptors) the thread looks
// again every few milliseconds instead of never waking.
constexpr int kWithoutSignalMilliseconds = 5;

void WakeSignal::wait(int milliseconds) {
    if (fd_ < 0) {
        poll(nullptr, 0, milliseconds < 0 ? kWithoutSignalMilliseconds : std::min(milliseconds, kWithoutSignalMilliseconds));
        return;
    }
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, milliseconds) > 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = read(fd_, &count, sizeof count);
    }
}

int waitMilliseconds(double seconds) {
    return seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds * 1000.0));
}

}  // namespace sound
