// Placing tones on the sample timeline: a tone started as the one before it
// ends (a little late, as a program waking from its wait) follows it sample
// for sample; a later one starts at its own time; none overlaps another.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/tone_timeline.hpp"

namespace {

using sound::ToneSpan;
using sound::ToneTimeline;

constexpr double kTick = 1.0 / 18.2;

TEST(SoundTimeline, PositionsCountFromTheOriginAndNeverGoBelowIt) {
    const ToneTimeline t(48000, 10.0);
    EXPECT_EQ(t.position(10.0), 0);
    EXPECT_EQ(t.position(10.5), 24000);
    EXPECT_EQ(t.position(11.0 + 1e-9), 48000);
    EXPECT_EQ(t.position(9.0), 0);
}

TEST(SoundTimeline, ToneAfterToneChainsOnlyWithinTheChainTime) {
    struct Case {
        double delay;  // seconds after the first tone's end the second starts
        bool chained;
    };
    const std::vector<Case> table = {
        {0.0, true}, {0.0015, true}, {sound::kChainSeconds - 0.0001, true}, {sound::kChainSeconds + 0.001, false}, {0.5, false},
    };
    for (const Case& c : table) {
        ToneTimeline t(48000, 0.0);
        const ToneSpan first = t.place(1.0, 44, kTick);
        EXPECT_EQ(first.start, 48000);
        EXPECT_EQ(first.length, std::llround(kTick * 48000));
        const ToneSpan second = t.place(1.0 + kTick + c.delay, 66, kTick);
        if (c.chained)
            EXPECT_EQ(second.start, first.end()) << c.delay;
        else
            EXPECT_EQ(second.start, t.position(1.0 + kTick + c.delay)) << c.delay;
        EXPECT_EQ(second.frequency, 66);
    }
}

// A bolt of twenty steps, each woken 2 ms late: one unbroken run of tones,
// though the clock ran 40 ms past it.
TEST(SoundTimeline, ALongRunOfLateWakingsStaysUnbroken) {
    ToneTimeline t(48000, 0.0);
    double now = 0.25;
    std::int64_t end = -1;
    for (int step = 0; step < 20; ++step) {
        const ToneSpan s = t.place(now, 66 - step / 2, kTick);
        if (end >= 0) {
            EXPECT_EQ(s.start, end) << step;
        }
        end = s.end();
        now += kTick + 0.002;
    }
}

TEST(SoundTimeline, AToneStartedEarlyWaitsForTheOneBefore) {
    ToneTimeline t(48000, 0.0);
    const ToneSpan first = t.place(0.0, 44, 1.0);
    const ToneSpan second = t.place(0.5, 44, 0.1);
    EXPECT_EQ(second.start, first.end());
}

}  // namespace
