// Tones timed on the monotonic clock.
#include "system/linux_tones.hpp"

#include <utility>

#include "sound/open_speaker.hpp"
#include "system/clocks.hpp"

namespace con {

LinuxTones::LinuxTones(int terminalFd, std::function<void()> ringBell)
    : terminalFd_(terminalFd), origin_(monotonicSeconds()), ringBell_(std::move(ringBell)) {}

void LinuxTones::open() {
    speaker_ = sound::openSpeaker(terminalFd_, monotonicSeconds, origin_, ringBell_, problem_);
    for (const Silence& s : silences_) speaker_->start(s.start, 0, s.seconds);
    silences_.clear();
}

void LinuxTones::startTone(int frequency, double seconds) {
    const double now = monotonicSeconds();
    if (!speaker_ && frequency == 0 && silences_.size() < kMostSilencesKept) {
        silences_.push_back({now, seconds});
        return;
    }
    if (!speaker_) open();
    speaker_->start(now, frequency, seconds);
}

// A run whose sound goes to a WAV file gets its silences written even when
// nothing sounded; a device is not opened only to be silent.
void LinuxTones::stop() {
    if (!speaker_ && !silences_.empty() && sound::soundGoesToAFile()) open();
    if (speaker_) speaker_->stop(monotonicSeconds());
}

}  // namespace con
