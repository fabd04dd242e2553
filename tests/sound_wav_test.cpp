// The WAV sink: a valid mono 16-bit file after every block, and in it the
// run as it would have sounded: silence where no tone sounded, each tone at
// its time with its pitch and length, a tone cut short by the end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "sound/wav_file.hpp"
#include "sound/wav_speaker.hpp"
#include "sound_samples.hpp"

namespace {

namespace fs = std::filesystem;
using sound::kSampleRate;
using sound_test::readWav;
using sound_test::WavRead;
using sound_test::validWav;

// A tick is about 54.9 ms, so a tone's length is rarely a whole number of samples: 24 ticks at
// 48000 Hz are 63296.7.
constexpr double kTick = 1.0 / 18.2;

// The process id in the name keeps test processes running side by side off each other's file.
// Speakers and files are locals of the test body, so they are gone before this destructor removes
// the path.
struct WavTest : testing::Test {
    fs::path path = fs::temp_directory_path() / ("sound-wav-test-" + std::to_string(getpid()) + ".wav");
    ~WavTest() override { fs::remove(path); }

    // The origin is the clock time of the file's first sample; the times given to start and stop
    // are read on that same clock.
    std::unique_ptr<sound::WavSpeaker> speaker(double origin) {
        auto file = sound::WavFile::create(path.string(), kSampleRate);
        EXPECT_TRUE(file);
        return std::make_unique<sound::WavSpeaker>(std::move(file), origin);
    }
    // Rounds to the nearest sample instead of truncating: 0.01 s plus 24 ticks is sample 63776.7,
    // so the first beep is expected at 63777.
    static std::size_t at(double seconds) { return static_cast<std::size_t>(std::llround(seconds * kSampleRate)); }
};

TEST_F(WavTest, TheFileIsValidAfterEveryBlock) {
    auto file = sound::WavFile::create(path.string(), 22050);
    ASSERT_TRUE(file);
    EXPECT_TRUE(validWav(readWav(path), 22050));
    EXPECT_TRUE(readWav(path).samples.empty());
    // Both ends of the 16-bit range, and 258, whose bytes 1 and 2 differ: written in the wrong
    // order it would read back as 513.
    const std::vector<std::int16_t> block = {0, 1, -1, 32767, -32768, 258};
    file->append(block);
    const WavRead once = readWav(path);
    EXPECT_TRUE(validWav(once, 22050));
    EXPECT_EQ(once.samples, block);
    file->append(block);
    EXPECT_TRUE(validWav(readWav(path), 22050));
    EXPECT_EQ(readWav(path).samples.size(), 2 * block.size());
    // Two blocks of six samples at two bytes each make 24 bytes; the header is not counted.
    EXPECT_EQ(file->dataBytes(), 4 * block.size());
}

TEST_F(WavTest, AFileThatCannotBeWrittenIsNoFile) {
    EXPECT_FALSE(sound::WavFile::create((path / "missing-dir" / "x.wav").string(), kSampleRate));
}

// Title silence, then two wrong-key beeps typed ahead, then the end: the file
// runs from the speaker's start to the end, and only the beeps are heard.
TEST_F(WavTest, ARunAsItWouldHaveSounded) {
    auto s = speaker(100.0);
    s->start(100.01, 0, 24 * kTick);
    EXPECT_TRUE(validWav(readWav(path), kSampleRate));
    const double beep = 100.01 + 24 * kTick + 0.001;
    // This beep comes 1 ms after the silence ends and the next 1.5 ms after this one ends. Both
    // delays are absorbed by chaining, so a single stretch is expected, beginning exactly where
    // the silence stops.
    s->start(beep, 44, kTick);
    s->start(beep + kTick + 0.0015, 44, kTick);
    EXPECT_TRUE(validWav(readWav(path), kSampleRate));
    s->stop(102.0);
    const WavRead w = readWav(path);
    ASSERT_TRUE(validWav(w, kSampleRate));
    // The beeps are over about 1.44 s after the origin; the rest, up to the stop at 2.0 s, has to
    // be written as silence.
    EXPECT_EQ(w.samples.size(), at(2.0));
    const auto parts = sound_test::stretches(w.samples, 2);
    ASSERT_EQ(parts.size(), 1U);
    EXPECT_EQ(parts[0].first, static_cast<std::int64_t>(at(0.01 + 24 * kTick)));
    EXPECT_NEAR(static_cast<double>(parts[0].length()), 2 * kTick * kSampleRate, 0.01 * kTick * kSampleRate);
    EXPECT_NEAR(sound_test::pitch(w.samples, parts[0], kSampleRate), 44, 0.44);
}

TEST_F(WavTest, TheEndCutsAToneShort) {
    auto s = speaker(0.0);
    s->start(0.2, 440, 10.0);
    s->stop(0.5);
    // A second stop and a tone started after it must change nothing: the file stays 0.5 s long.
    s->stop(0.9);
    s->start(1.0, 440, 1.0);
    const WavRead w = readWav(path);
    ASSERT_TRUE(validWav(w, kSampleRate));
    EXPECT_EQ(w.samples.size(), at(0.5));
    const auto e = sound_test::heard(w.samples);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->first, static_cast<std::int64_t>(at(0.2)));
    EXPECT_NEAR(static_cast<double>(e->length()), 0.3 * kSampleRate, 0.003 * kSampleRate);
    EXPECT_NEAR(sound_test::pitch(w.samples, *e, kSampleRate), 440, 4.4);
}

TEST_F(WavTest, AToneThatEndedBeforeTheEndIsWholeAndSilenceFollows) {
    auto s = speaker(0.0);
    s->start(0.1, 37, 9 * kTick);
    s->stop(3.0);
    const WavRead w = readWav(path);
    ASSERT_TRUE(validWav(w, kSampleRate));
    EXPECT_EQ(w.samples.size(), at(3.0));
    const auto e = sound_test::heard(w.samples);
    ASSERT_TRUE(e);
    // Nine ticks from 0.1 s end near 0.59 s, long before the stop, so nothing may be cut off.
    EXPECT_NEAR(static_cast<double>(e->length()), 9 * kTick * kSampleRate, 0.01 * 9 * kTick * kSampleRate);
    EXPECT_NEAR(sound_test::pitch(w.samples, *e, kSampleRate), 37, 0.37);
}

}  // namespace
