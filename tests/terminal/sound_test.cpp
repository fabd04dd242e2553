// What the programs would have sounded, on a real terminal: each runs with
// its tones written to a WAV file (VIMBA_SOUND=wav:PATH), and the file is
// measured afterwards: pitches from the zero crossings, lengths from the
// samples, within 1 %.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness.hpp"
#include "tests/sound_samples.hpp"
#include "tmux_pane.hpp"

namespace terminal_test {
namespace {

using namespace std::chrono_literals;
using sound_test::Samples;
using sound_test::WavRead;

const std::string kKeyecho = KEYECHO_PATH;
const std::string kVimba = VIMBA_PATH;
constexpr int kRate = 48000;
constexpr double kTick = 1.0 / 18.2;
// Silence that parts two sounds: 10 ms.
constexpr std::size_t kGap = 480;

std::string wavSetting(const Scratch& s) { return "VIMBA_SOUND=wav:" + (s.dir / "sound.wav").string(); }

WavRead soundOf(const Scratch& s) {
    const WavRead w = sound_test::readWav(s.dir / "sound.wav");
    EXPECT_TRUE(sound_test::validWav(w, kRate)) << "riff " << w.riffSize << " data " << w.dataSize << " file " << w.fileSize;
    return w;
}

double seconds(std::int64_t samples) { return static_cast<double>(samples) / kRate; }

bool paneHas(const TmuxPane& pane, const std::string& text) { return pane.text().find(text) != std::string::npos; }

void expectTone(const Samples& samples, const sound_test::Extent& e, double frequency, double length) {
    EXPECT_NEAR(seconds(e.length()), length, 0.01 * length);
    EXPECT_NEAR(sound_test::pitch(samples, e, kRate), frequency, 0.01 * frequency);
}

// The wrong-key beep, alone and twice typed ahead: 44 Hz for a tick, and
// the two typed ahead one after the other without a gap.
TEST(Sound, WrongKeysBeepAt44HzForATick) {
    Scratch s;
    const auto launched = std::chrono::steady_clock::now();
    TmuxPane pane(80, 25, recordingScript(s, kVimba, wavSetting(s)));
    ASSERT_TRUE(TmuxPane::waitFor([&] { return paneHas(pane, "1=Pelaa"); })) << pane.text();
    pane.sendKeys({"1"});
    ASSERT_TRUE(TmuxPane::waitFor([&] { return paneHas(pane, "NIMI:"); })) << pane.text();
    pane.sendLiteral("Kulkija");
    pane.sendKeys({"Enter"});
    ASSERT_TRUE(TmuxPane::waitFor([&] { return paneHas(pane, "Rotu"); })) << pane.text();
    pane.sendKeys({"2"});
    ASSERT_TRUE(TmuxPane::waitFor([&] { return paneHas(pane, "Ammattisi"); })) << pane.text();
    pane.sendKeys({"1"});
    ASSERT_TRUE(TmuxPane::waitFor([&] { return paneHas(pane, "olet oven kohdalla"); })) << pane.text();
    // Past the title's silence, which a beep would wait for.
    std::this_thread::sleep_until(launched + 1500ms);
    pane.sendKeys({"x"});
    std::this_thread::sleep_for(300ms);
    pane.sendKeysAtOnce({"x", "x"});
    // Esc ends the program, and a beep still sounding with it.
    std::this_thread::sleep_for(300ms);
    pane.sendKeys({"Escape"});
    ASSERT_EQ(exitStatus(s), 0);

    const WavRead w = soundOf(s);
    const auto beeps = sound_test::stretches(w.samples, kGap);
    ASSERT_EQ(beeps.size(), 2U);
    expectTone(w.samples, beeps[0], 44, kTick);
    expectTone(w.samples, beeps[1], 44, 2 * kTick);
    EXPECT_GT(seconds(static_cast<std::int64_t>(w.samples.size()) - beeps[1].end), 0.1) << "silence up to the end";
}

// A silence of 24 ticks holds neither the program nor the screen, and is
// heard as nothing for its length: the tones after it come when it ends,
// one after the other.
TEST(Sound, ASilenceIsNothingForItsLengthAndHoldsNoScreen) {
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho + " tones", wavSetting(s)));
    ASSERT_TRUE(TmuxPane::waitFor([&] { return paneHas(pane, "after the silence"); })) << pane.text();
    EXPECT_FALSE(paneHas(pane, "after the tones")) << "the line before the tones shows during the silence";
    ASSERT_TRUE(TmuxPane::waitFor([&] { return paneHas(pane, "after the tones"); })) << pane.text();
    std::this_thread::sleep_for(200ms);  // the last tone sounds on while the program waits
    pane.sendKeys({"q"});
    ASSERT_EQ(exitStatus(s), 0);

    const WavRead w = soundOf(s);
    const auto tones = sound_test::stretches(w.samples, kGap);
    ASSERT_EQ(tones.size(), 1U);
    // The silence starts as soon as the program has drawn its picture.
    EXPECT_GE(seconds(tones[0].first), 24 * kTick);
    EXPECT_LT(seconds(tones[0].first), 24 * kTick + 0.1);
    EXPECT_NEAR(seconds(tones[0].length()), 2 * kTick, 0.01 * kTick);
    const auto tick = static_cast<std::int64_t>(kTick * kRate);
    expectTone(w.samples, {tones[0].first, tones[0].first + tick}, 440, kTick);
    expectTone(w.samples, {tones[0].first + tick, tones[0].end}, 880, kTick);
}

// A ten-second tone ends with the program, by its own end or by a signal,
// and the file is complete either way.
TEST(Sound, TheEndCutsAToneShort) {
    for (const int sig : {0, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig == 0 ? "q" : strsignal(sig));
        Scratch s;
        TmuxPane pane(80, 25, recordingScript(s, kKeyecho + " long", wavSetting(s)));
        ASSERT_TRUE(TmuxPane::waitFor([&] { return paneHas(pane, "row 25"); })) << pane.text();
        std::this_thread::sleep_for(400ms);
        if (sig == 0)
            pane.sendKeys({"q"});
        else
            kill(programPid(s), sig);
        ASSERT_EQ(exitStatus(s), sig == 0 ? 0 : 128 + sig);

        const WavRead w = soundOf(s);
        const auto e = sound_test::heard(w.samples);
        ASSERT_TRUE(e);
        // The tone is asked for at once and lasts ten seconds: a busy machine
        // may start and end it later, but nowhere near that.
        EXPECT_LT(seconds(e->first), 1.0);
        EXPECT_GT(seconds(e->length()), 0.35);
        EXPECT_LT(seconds(e->length()), 6.0);
        EXPECT_LT(seconds(static_cast<std::int64_t>(w.samples.size()) - e->end), 0.002) << "sound up to the end";
        EXPECT_NEAR(sound_test::pitch(w.samples, *e, kRate), 440, 4.4);
    }
}

// With the sink on, waiting for a key costs no CPU: nothing runs beside
// the program between tones.
TEST(Sound, WaitingWithSoundOnUsesNoCpu) {
    Scratch s;
    TmuxPane pane(80, 25, recordingScript(s, kKeyecho + " tones", wavSetting(s)));
    ASSERT_TRUE(TmuxPane::waitFor([&] { return paneHas(pane, "after the tones"); })) << pane.text();
    const pid_t pid = programPid(s);
    const long before = cpuTicks(pid);
    std::this_thread::sleep_for(1s);
    EXPECT_LE(cpuTicks(pid) - before, 1) << "clock ticks of CPU in one second of waiting";
    pane.sendKeys({"q"});
    EXPECT_EQ(exitStatus(s), 0);
}

// A FIFO that no one reads is no reason to wait: the game plays silent, one
// SIGINT ends it with the terminal given back, and one line says why there
// was no sound. A FIFO with a reader gets the WAV as a stream.
TEST(Sound, AWavFifoWithoutAReaderMeansSilenceNotABlockedTerminal) {
    Scratch s;
    const std::string fifo = (s.dir / "sound.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        TmuxPane pane(80, 25, recordingScript(s, kVimba, "VIMBA_SOUND=wav:" + fifo));
        ASSERT_TRUE(TmuxPane::waitFor([&] { return paneHas(pane, "1=Pelaa"); })) << pane.text();
        kill(programPid(s), SIGINT);
        EXPECT_EQ(exitStatus(s), 128 + SIGINT);
        EXPECT_EQ(slurp(s.dir / "before"), slurp(s.dir / "after"));
        EXPECT_TRUE(slurp(s.dir / "stderr").starts_with("vimba: " + fifo + ": a FIFO without a reader, so there is no sound\n"))
            << slurp(s.dir / "stderr");
    }
    Scratch t;
    const std::string streamed = (t.dir / "streamed.wav").string();
    TmuxPane reader(80, 25, "cat " + shellQuote(fifo) + " > " + shellQuote(streamed));
    TmuxPane pane(80, 25, recordingScript(t, kKeyecho + " tones", "VIMBA_SOUND=wav:" + fifo));
    ASSERT_TRUE(TmuxPane::waitFor([&] { return paneHas(pane, "after the tones"); })) << pane.text();
    pane.sendKeys({"q"});
    EXPECT_EQ(exitStatus(t), 0);
    ASSERT_TRUE(TmuxPane::waitFor([&] {
        const std::string wav = slurp(streamed);
        return wav.size() > 48000 && wav.starts_with("RIFF");
    })) << slurp(streamed).size() << " bytes streamed";
}

}  // namespace
}  // namespace terminal_test
