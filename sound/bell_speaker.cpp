// Which tones ring the bell.
#include "sound/bell_speaker.hpp"

namespace sound {

// Places every tone, as one still sounding delays the next beep, but rings only for spaced beeps.
void BellSpeaker::start(double now, int frequency, double seconds) {
    const double at = timeline_.time(timeline_.place(now, frequency, seconds).start);
    if (frequency != kBeepFrequency) return;
    // Skipped beeps leave lastRing_ alone, so they never extend the gap.
    if (lastRing_ && at - *lastRing_ < kBellGap) return;
    lastRing_ = at;
    ring_();
}

}  // namespace sound
