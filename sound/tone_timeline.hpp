// Where tones fall on the sample timeline of one run. A tone asked for while
// the one before still sounds (the program hands it over before it waits for
// that one's end) starts where that one ends, sample for sample, however late
// the program wakes from its wait; so does one asked for a moment after the
// end. A run of tones has no gaps.
#pragma once

#include <cstdint>

#include "tone_span.hpp"

namespace sound {

// A tone asked for at most this long after the previous one's end follows it
// directly: the program did a little work between the two.
constexpr double kChainSeconds = 0.050;

class ToneTimeline {
public:
    ToneTimeline(int rate, double origin) : rate_(rate), origin_(origin) {}

    int rate() const { return rate_; }
    // The sample that sounds at `time` (seconds on the clock of `origin`).
    std::int64_t position(double time) const;
    // The time `position` sounds at.
    double time(std::int64_t position) const;
    // The span of a tone asked for at `asked`. It never overlaps an earlier one.
    ToneSpan place(double asked, int frequency, double seconds);

private:
    int rate_;
    double origin_;
    double lastEndTime_ = -1e300;
    std::int64_t lastEnd_ = 0;
};

}  // namespace sound
