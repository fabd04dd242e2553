// The synthesis measured from its samples: pitch and length of every kind
// of tone, fades without clicks, tones that follow each other without a gap,
// silences, cut tones, and no aliasing of the square wave's harmonics.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/tone_renderer.hpp"
#include "sound_samples.hpp"

namespace {

using sound::kSampleRate;
using sound::ToneRenderer;
using sound::ToneSpan;
using sound_test::Samples;

constexpr double kTick = 1.0 / 18.2;
constexpr double kPeak = sound::kVolume * 32767.0;

std::int64_t samplesOf(double seconds) { return std::llround(seconds * kSampleRate); }

Samples render(const std::vector<ToneSpan>& spans, std::int64_t count) {
    ToneRenderer r(kSampleRate);
    for (const ToneSpan& s : spans) r.add(s);
    Samples out(static_cast<std::size_t>(count));
    r.render(out);
    return out;
}

TEST(SoundSynthesis, EveryToneHasItsPitchAndLength) {
    struct Case {
        int frequency;
        double seconds;
    };
    const std::vector<Case> table = {
        {44, kTick}, {37, 9 * kTick}, {66, kTick}, {53, kTick}, {440, 0.5}, {1000, 0.1}, {5000, 0.05}, {12000, 0.05},
    };
    for (const Case& c : table) {
        const std::int64_t start = 1000;
        const std::int64_t length = samplesOf(c.seconds);
        const Samples s = render({{c.frequency, start, length}}, start + length + 1000);
        const auto e = sound_test::heard(s);
        ASSERT_TRUE(e) << c.frequency;
        EXPECT_EQ(e->first, start) << c.frequency;
        EXPECT_NEAR(static_cast<double>(e->length()), static_cast<double>(length), 0.01 * length) << c.frequency;
        EXPECT_NEAR(sound_test::pitch(s, *e, kSampleRate), c.frequency, 0.01 * c.frequency) << c.frequency;
        EXPECT_LE(sound_test::peak(s), std::lround(kPeak * 4 / std::numbers::pi) + 1) << c.frequency;
        EXPECT_GE(sound_test::peak(s), 0.9 * kPeak) << c.frequency;
    }
}

TEST(SoundSynthesis, PitchesNoSampleRateCanCarryAreSilent) {
    for (int frequency : {24000, 30000, 32767}) {
        const Samples s = render({{frequency, 0, 4800}}, 4800);
        EXPECT_FALSE(sound_test::heard(s)) << frequency;
    }
}

// The harmonics of a 4100 Hz square above 24 kHz fold back below it (the
// 7th to 19300 Hz, the 9th to 11100 Hz) when the edges are not band-limited;
// a naive square would have them at 1/7 and 1/9 of the fundamental.
TEST(SoundSynthesis, HarmonicsAboveHalfTheRateDoNotFoldBack) {
    const Samples s = render({{4100, 0, kSampleRate}}, kSampleRate);
    const double fundamental = sound_test::levelAt(s, 4100, kSampleRate);
    EXPECT_NEAR(fundamental, kPeak * 4 / std::numbers::pi, 0.05 * kPeak);
    EXPECT_NEAR(sound_test::levelAt(s, 3 * 4100, kSampleRate), fundamental / 3, 0.1 * fundamental / 3);
    for (double alias : {19300.0, 11100.0})
        EXPECT_LT(sound_test::levelAt(s, alias, kSampleRate), fundamental / 100) << alias;
}

TEST(SoundSynthesis, FadesInAndOutOverAMillisecond) {
    const std::int64_t start = 480;
    const std::int64_t length = samplesOf(0.2);
    const Samples s = render({{440, start, length}}, start + length + 480);
    const auto ramp = static_cast<std::size_t>(sound::kRampSeconds * kSampleRate);
    auto largestIn = [&s](std::size_t from, std::size_t to) {
        return sound_test::peak(Samples(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(to)));
    };
    const auto first = static_cast<std::size_t>(start);
    const auto end = static_cast<std::size_t>(start + length);
    EXPECT_LT(largestIn(first, first + 2), 0.05 * kPeak);
    EXPECT_LT(largestIn(first, first + ramp / 2), 0.55 * kPeak);
    EXPECT_GE(largestIn(first + ramp, first + ramp + 120), 0.95 * kPeak);
    EXPECT_LT(largestIn(end - ramp / 2, end), 0.55 * kPeak);
    EXPECT_LT(largestIn(end - 2, end), 0.05 * kPeak);
}

// The wrong-key beeps typed twice, and the bolt's steps: each tone starts
// where the one before ends, with neither a gap, nor a fade between them, nor
// an overlap; each keeps its own pitch.
TEST(SoundSynthesis, TonesInARowFollowWithoutGapOrOverlap) {
    const std::vector<std::vector<int>> runs = {{44, 44}, {66, 65, 64}, {440, 880}};
    for (const std::vector<int>& run : runs) {
        std::vector<ToneSpan> spans;
        const std::int64_t tick = samplesOf(kTick);
        for (std::size_t i = 0; i < run.size(); ++i)
            spans.push_back({run[i], 2000 + static_cast<std::int64_t>(i) * tick, tick});
        const Samples s = render(spans, spans.back().end() + 2000);
        const auto parts = sound_test::stretches(s, 2);
        ASSERT_EQ(parts.size(), 1U) << run[0];
        EXPECT_EQ(parts[0].first, 2000);
        EXPECT_NEAR(static_cast<double>(parts[0].length()), static_cast<double>(run.size() * tick), 0.01 * tick);
        for (std::size_t i = 0; i < run.size(); ++i) {
            const auto from = static_cast<std::size_t>(spans[i].start);
            const auto to = static_cast<std::size_t>(spans[i].end());
            EXPECT_NEAR(sound_test::pitch(s, from, to, kSampleRate), run[i], 0.01 * run[i]) << run[i];
        }
        // No fade at the joints: at most one edge of the wave near each.
        for (std::size_t i = 1; i < run.size(); ++i) {
            const auto joint = static_cast<std::size_t>(spans[i].start);
            int quiet = 0;
            for (std::size_t p = joint - 48; p < joint + 48; ++p) quiet += std::abs(s[p]) < 0.5 * kPeak;
            EXPECT_LE(quiet, 3) << "joint " << i << " of " << run[0];
        }
    }
}

// The title's silent tone of 24 ticks sounds nothing, and the beep after it
// starts when it ends.
TEST(SoundSynthesis, ASilenceIsHeardAsNothingForItsLength) {
    const std::int64_t silence = samplesOf(24 * kTick);
    const std::int64_t tick = samplesOf(kTick);
    const Samples s = render({{0, 0, silence}, {44, silence, tick}}, silence + tick + 100);
    const auto e = sound_test::heard(s);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->first, silence);
    EXPECT_NEAR(static_cast<double>(e->length()), static_cast<double>(tick), 0.01 * tick);
    EXPECT_LT(std::abs(s[static_cast<std::size_t>(silence)]), 0.05 * kPeak) << "fades in after a silence";
}

TEST(SoundSynthesis, ACutToneEndsAtTheCut) {
    ToneRenderer r(kSampleRate);
    r.add({440, 100, samplesOf(10 * kTick)});
    Samples s(static_cast<std::size_t>(samplesOf(0.5)));
    r.cut(100 + samplesOf(3 * kTick));
    r.render(s);
    const auto e = sound_test::heard(s);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->first, 100);
    EXPECT_NEAR(static_cast<double>(e->length()), static_cast<double>(samplesOf(3 * kTick)), 0.01 * samplesOf(3 * kTick));
    EXPECT_TRUE(r.quiet());
}

// A tone handed over after its start sounds from the cursor and still fades
// in; one handed over after its end is not heard at all.
TEST(SoundSynthesis, ALateToneSoundsFromNowAndFadesIn) {
    ToneRenderer r(kSampleRate);
    Samples before(1000);
    r.render(before);
    r.add({440, 500, 2000});
    Samples s(3000);
    r.render(s);
    const auto e = sound_test::heard(s);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->first, 0);
    EXPECT_EQ(e->end, 1500);
    EXPECT_LT(std::abs(s[0]), 0.05 * kPeak);

    ToneRenderer late(kSampleRate);
    late.moveTo(5000);
    late.add({440, 1000, 2000});
    EXPECT_TRUE(late.quiet());
}

TEST(SoundSynthesis, QuietWhileOnlySilencesAreQueued) {
    ToneRenderer r(kSampleRate);
    EXPECT_TRUE(r.quiet());
    r.add({0, 0, 1000});
    EXPECT_TRUE(r.quiet());
    r.add({44, 1000, 1000});
    EXPECT_FALSE(r.quiet());
    r.moveTo(2000);
    EXPECT_TRUE(r.quiet());
}

}  // namespace
