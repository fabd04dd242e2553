// Which tones ring the bell.
#include "sound/bell_speaker.hpp"

namespace sound {

void BellSpeaker::start(double now, int frequency, double) {
    if (frequency != kBeepFrequency) return;
    if (lastRing_ && now - *lastRing_ < kBellGap) return;
    lastRing_ = now;
    ring_();
}

}  // namespace sound
