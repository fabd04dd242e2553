// Placing tones on the sample timeline: a tone asked for while the one
// before it sounds, or a moment after its end, follows it sample for sample,
// however late the program wakes from its wait; a later one starts at its
// own time; none overlaps another.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/console.hpp"
#include "console/testing.hpp"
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

// A fake clock whose every wait ends 50 ms late, as on a busy machine, with
// the console's tones placed on a timeline at the time they are handed over.
class LateWakingTerminal final : public con::ScriptedTerminal {
public:
    static constexpr double kLate = 0.050;

    void sleepUntil(double time) override { ScriptedTerminal::sleepUntil(time + kLate); }
    con::Services services() override {
        con::Services s = ScriptedTerminal::services();
        s.tones = &placed_;
        return s;
    }
    const std::vector<ToneSpan>& spans() const { return placed_.spans; }

private:
    struct Placed final : con::ToneOutput {
        explicit Placed(LateWakingTerminal& t) : terminal(t) {}
        void startTone(int frequency, double seconds) override {
            spans.push_back(timeline.place(terminal.now(), frequency, seconds));
        }
        LateWakingTerminal& terminal;
        ToneTimeline timeline{48000, 0.0};
        std::vector<ToneSpan> spans;
    };
    Placed placed_{*this};
};

// Asked 5 ms before the first tone ends, the second is waited out 50 ms
// late; it starts exactly where the first ends, and so does a third asked
// on that late wake, while the second sounds. The program's own wait ends
// with the sound, not 50 ms later at every tone.
TEST(SoundTimeline, AToneAskedWhileAnotherSoundsStartsAtItsEndHoweverLateTheWake) {
    LateWakingTerminal term;
    con::Console console(term);
    console.tone(440, 1);
    term.advance(kTick - 0.005);
    console.tone(880, 1);
    EXPECT_NEAR(term.now(), kTick + LateWakingTerminal::kLate, 1e-9);
    console.tone(660, 1);
    EXPECT_NEAR(term.now(), 2 * kTick + LateWakingTerminal::kLate, 1e-9);

    const std::vector<ToneSpan>& spans = term.spans();
    ASSERT_EQ(spans.size(), 3U);
    EXPECT_EQ(spans[0].start, 0);
    EXPECT_EQ(spans[1].start, spans[0].end());
    EXPECT_EQ(spans[1].frequency, 880);
    EXPECT_EQ(spans[2].start, spans[1].end());
    EXPECT_EQ(spans[2].frequency, 660);
}

}  // namespace
