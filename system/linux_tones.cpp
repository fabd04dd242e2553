// Tones timed on the monotonic clock.
#include "system/linux_tones.hpp"

#include "sound/open_speaker.hpp"
#include "system/clocks.hpp"

namespace con {

LinuxTones::LinuxTones(int terminalFd) : terminalFd_(terminalFd), origin_(monotonicSeconds()) {}

void LinuxTones::startTone(int frequency, double seconds) {
    if (!speaker_) speaker_ = sound::openSpeaker(terminalFd_, monotonicSeconds, origin_, problem_);
    speaker_->start(monotonicSeconds(), frequency, seconds);
}

void LinuxTones::stop() {
    if (speaker_) speaker_->stop(monotonicSeconds());
}

}  // namespace con
