// Placing tones on the sample timeline.
#include "tone_timeline.hpp"

#include <algorithm>
#include <cmath>

namespace sound {

// Turns clock times into sample numbers, and carries each tone's end to the next place call as
// both a sample and a time.
std::int64_t ToneTimeline::position(double time) const {
    return std::max<std::int64_t>(0, std::llround((time - origin_) * rate_));
}

ToneSpan ToneTimeline::place(double now, int frequency, double seconds) {
    std::int64_t start = std::max(position(now), lastEnd_);
    // Waking 30 ms late could otherwise leave 1440 silent samples at 48000 Hz.
    if (now - lastEndTime_ <= kChainSeconds) start = lastEnd_;
    const ToneSpan span{frequency, start, std::max<std::int64_t>(0, std::llround(seconds * rate_))};
    lastEndTime_ = now + seconds;
    lastEnd_ = span.end();
    return span;
}

}  // namespace sound
