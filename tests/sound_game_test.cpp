// The game's tones through the synthesis: the tones a lightning bolt's
// flight starts on the in-memory terminal, placed at their fake-clock times
// and rendered onto a tape in memory as the WAV speaker does, make a valid
// WAV file and are heard as one unbroken run whose pitch falls a step for
// every two squares of distance from the player.
#include <gtest/gtest.h>

#include <vector>

#include "game_fixture.hpp"
#include "sound/tone_tape.hpp"
#include "sound/wav_encoding.hpp"
#include "sound_samples.hpp"

namespace {

using sound::kSampleRate;

TEST(SoundOfTheGame, TheBoltsPitchFallsWithItsDistance) {
    GameFixture f;
    f.parkAllMonsters();
    auto& p = f.g.state.player;
    p.health = 1000;
    p.maxHealth = 1000;
    p.row = 5;
    p.col = 2;
    // Straight east along row 5, away from the player, then back off the wall.
    f.g.state.bolt = {5, 2, 0, 1, 24};
    game::boltFlight(f.g);
    const auto& tones = f.term.tones();
    ASSERT_GE(tones.size(), 20U);

    std::vector<std::int16_t> samples;
    sound::ToneTape tape(0.0, [&samples](std::span<const std::int16_t> block) {
        samples.insert(samples.end(), block.begin(), block.end());
    });
    for (const auto& t : tones) tape.start(t.startedAt, t.frequency, t.seconds);
    tape.stop(tones.back().startedAt + 1.0);
    const std::vector<std::uint8_t> bytes = sound::wavBytes(kSampleRate, samples);
    const sound_test::WavRead w = sound_test::parseWav({bytes.begin(), bytes.end()});
    ASSERT_TRUE(sound_test::validWav(w, kSampleRate));
    const auto parts = sound_test::stretches(w.samples, 2);
    ASSERT_EQ(parts.size(), 1U) << "one run of tones, no gaps";
    const double tick = con::kTickSeconds * kSampleRate;
    EXPECT_NEAR(static_cast<double>(parts[0].length()), tones.size() * tick, 0.01 * tick);

    // The flight out and back: distances 0, 1, ..., 18 from the player's
    // column, then back along the row.
    std::vector<int> heard;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const auto from = static_cast<std::size_t>(std::llround(tones[i].startedAt * kSampleRate));
        const auto to = static_cast<std::size_t>(std::llround((tones[i].startedAt + tones[i].seconds) * kSampleRate));
        const double measured = sound_test::pitch(w.samples, from, to, kSampleRate);
        EXPECT_NEAR(measured, tones[i].frequency, 0.01 * tones[i].frequency) << "step " << i;
        heard.push_back(static_cast<int>(std::lround(measured)));
    }
    for (std::size_t i = 0; i < 19; ++i) EXPECT_EQ(heard[i], 66 - static_cast<int>(i) / 2) << "step " << i;
}

}  // namespace
