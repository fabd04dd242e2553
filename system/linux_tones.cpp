// Tones timed on the monotonic clock.
#include "system/linux_tones.hpp"

#include <utility>

#include "sound/open_speaker.hpp"
#include "system/clocks.hpp"

namespace con {

LinuxTones::LinuxTones(int terminalFd, std::function<void()> ringBell)
    : terminalFd_(terminalFd), ringBell_(std::move(ringBell)) {}

void LinuxTones::startTone(int frequency, double seconds) {
    if (!speaker_) speaker_ = sound::openSpeaker(terminalFd_, monotonicSeconds, ringBell_, problem_);
    speaker_->start(monotonicSeconds(), frequency, seconds);
}

void LinuxTones::stop() {
    if (speaker_) speaker_->stop(monotonicSeconds());
}

}  // namespace con
