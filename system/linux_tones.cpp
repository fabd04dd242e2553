// Tones timed on the monotonic clock.
#include "system/linux_tones.hpp"

#include "sound/open_speaker.hpp"
#include "system/clocks.hpp"

namespace con {

LinuxTones::LinuxTones(int terminalFd) : speaker_(sound::openSpeaker(terminalFd, monotonicSeconds, problem_)) {}

void LinuxTones::startTone(int frequency, double seconds) {
    speaker_->start(monotonicSeconds(), frequency, seconds);
}

void LinuxTones::stop() { speaker_->stop(monotonicSeconds()); }

}  // namespace con
