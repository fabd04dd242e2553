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

double ToneTimeline::time(std::int64_t position) const { return origin_ + static_cast<double>(position) / rate_; }

// The end is kept as the time the placed tone ends, not as the time asked
// plus its length: a tone that follows another ends where the timeline says.
ToneSpan ToneTimeline::place(double asked, int frequency, double seconds) {
    const bool follows = asked - lastEndTime_ <= kChainSeconds;
    const std::int64_t start = follows ? lastEnd_ : std::max(position(asked), lastEnd_);
    const ToneSpan span{frequency, start, std::max<std::int64_t>(0, std::llround(seconds * rate_))};
    lastEnd_ = span.end();
    lastEndTime_ = time(lastEnd_);
    return span;
}

}  // namespace sound
