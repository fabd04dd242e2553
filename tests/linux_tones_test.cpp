// The tones of a program on the terminal: the speaker is opened at the first
// tone that sounds, the silences before it are handed over at their own
// times, a program that only keeps silent writes no sound unless its sound
// goes to a WAV file, and a program without tones opens nothing.
#include "system/linux_tones.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "sound/tone_span.hpp"
#include "sound_samples.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct WavRun : testing::Test {
    fs::path path = fs::temp_directory_path() / ("linux-tones-test-" + std::to_string(getpid()) + ".wav");
    WavRun() { setenv("VIMBA_SOUND", ("wav:" + path.string()).c_str(), 1); }
    ~WavRun() override {
        unsetenv("VIMBA_SOUND");
        fs::remove(path);
    }
};

TEST_F(WavRun, NoToneOpensNothing) {
    con::LinuxTones tones(-1, [] {});
    tones.stop();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(tones.problem(), "");
}

TEST_F(WavRun, SilencesAloneAreWrittenAtTheEnd) {
    {
        con::LinuxTones tones(-1, [] {});
        tones.startTone(0, 0.05);
        EXPECT_FALSE(fs::exists(path)) << "a silence opens nothing";
        std::this_thread::sleep_for(60ms);
        tones.stop();
    }
    const sound_test::WavRead w = sound_test::readWav(path);
    ASSERT_TRUE(sound_test::validWav(w, sound::kSampleRate));
    EXPECT_GE(w.samples.size(), static_cast<std::size_t>(0.05 * sound::kSampleRate));
    EXPECT_EQ(sound_test::peak(w.samples), 0);
}

// The tone that follows a silence straight on starts where the silence
// ended, as it would have with the speaker open from the start.
TEST_F(WavRun, ASilenceHandedOverLaterStillPlacesTheToneAfterIt) {
    constexpr double kSilence = 0.1;
    {
        con::LinuxTones tones(-1, [] {});
        tones.startTone(0, kSilence);
        std::this_thread::sleep_for(std::chrono::duration<double>(kSilence));
        tones.startTone(440, 0.05);
        std::this_thread::sleep_for(80ms);
        tones.stop();
    }
    const sound_test::WavRead w = sound_test::readWav(path);
    ASSERT_TRUE(sound_test::validWav(w, sound::kSampleRate));
    const auto heard = sound_test::stretches(w.samples, 2);
    ASSERT_EQ(heard.size(), 1u);
    // The silence began a moment after the tones were made, and the tone
    // follows it within the few milliseconds a wake-up may be late.
    const double start = static_cast<double>(heard[0].first) / sound::kSampleRate;
    EXPECT_GE(start, kSilence);
    EXPECT_LT(start, kSilence + 0.03);
}

}  // namespace
