// Where tones fall on the sample timeline of one run. A tone that starts as
// the previous one ends (the program slept until then, and woke a little
// late) follows it sample for sample, so that a run of tones has no gaps.
#pragma once

#include <cstdint>

#include "tone_span.hpp"

namespace sound {

// A tone starting at most this long after the previous one's end follows it
// directly: a loaded machine wakes a sleeping program tens of milliseconds
// late.
constexpr double kChainSeconds = 0.050;

class ToneTimeline {
public:
    ToneTimeline(int rate, double origin) : rate_(rate), origin_(origin) {}

    int rate() const { return rate_; }
    // The sample that sounds at `time` (seconds on the clock of `origin`).
    std::int64_t position(double time) const;
    // The span of a tone started at `now`. It never overlaps an earlier one.
    ToneSpan place(double now, int frequency, double seconds);

private:
    int rate_;
    double origin_;
    double lastEndTime_ = -1e300;
    std::int64_t lastEnd_ = 0;
};

}  // namespace sound
