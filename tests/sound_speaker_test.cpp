// The speakers that run beside the program, on a steady clock: the audio
// thread over a faked device (written at the pace a device takes samples),
// and the console speaker over a faked ioctl. Tones sound at their time and
// for their length, the thread is still while nothing sounds, the end stops
// a tone, and a failing device leaves the program going in silence.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/audio_device_speaker.hpp"
#include "sound/console_speaker.hpp"
#include "sound/spsc_ring.hpp"
#include "sound_samples.hpp"

namespace {

using namespace std::chrono_literals;
using sound_test::Samples;

constexpr double kTick = 1.0 / 18.2;
constexpr int kRate = 48000;

// Two fields written together, to catch an item read half written.
struct TwoFields {
    int a = 0;
    int b = 0;
};

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits until `done` holds, for as long as a loaded machine may take.
template <class Done>
bool waitUntil(Done done) {
    for (const auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

// Bounds on how long something takes, set far below what the fault would
// take (a stop or a start that waited for a tone of ten seconds) and far
// above what a busy machine adds.
constexpr double kAtOnce = 3.0;

TEST(SoundHandOver, TheRingKeepsOrderAndRefusesWhenFull) {
    sound::SpscRing<int, 4> ring;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(ring.push(i));
    EXPECT_FALSE(ring.push(4));
    EXPECT_EQ(ring.pop(), 0);
    EXPECT_TRUE(ring.push(5));
    for (int want : {1, 2, 3, 5}) EXPECT_EQ(ring.pop(), want);
    EXPECT_EQ(ring.pop(), std::nullopt);
}

// One thread hands over, another takes: every item arrives once, in order.
TEST(SoundHandOver, AcrossThreadsNothingIsLostOrReordered) {
    sound::SpscRing<TwoFields, 8> ring;
    constexpr int kItems = 200000;
    std::thread producer([&ring] {
        for (int i = 0; i < kItems;)
            if (ring.push({i, -i})) ++i;
    });
    int expected = 0;
    while (expected < kItems) {
        if (const auto item = ring.pop()) {
            ASSERT_EQ(item->a, expected);
            ASSERT_EQ(item->b, -expected);
            ++expected;
        }
    }
    producer.join();
}

// What the faked device was given; shared with the test thread.
struct DeviceLog {
    std::mutex m;
    Samples samples;
    int writes = 0;
    int finishes = 0;
    int discards = 0;
    int failAfter = -1;  // writes before the device goes away; -1 never

    int writeCount() {
        const std::lock_guard lock(m);
        return writes;
    }
    int finishCount() {
        const std::lock_guard lock(m);
        return finishes;
    }
};

class FakeDevice final : public sound::PcmOutput {
public:
    explicit FakeDevice(DeviceLog& log) : log_(log) {}
    int rate() const override { return kRate; }
    int bufferedFrames() const override { return 960; }
    bool write(std::span<const std::int16_t> samples) override {
        {
            const std::lock_guard lock(log_.m);
            if (log_.failAfter >= 0 && log_.writes >= log_.failAfter) return false;
            ++log_.writes;
            log_.samples.insert(log_.samples.end(), samples.begin(), samples.end());
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(samples.size()) / kRate));
        return true;
    }
    void finish() override {
        const std::lock_guard lock(log_.m);
        ++log_.finishes;
    }
    void discard() override {
        const std::lock_guard lock(log_.m);
        ++log_.discards;
    }

private:
    DeviceLog& log_;
};

struct DeviceSpeakerTest : testing::Test {
    DeviceLog log;
    sound::AudioDeviceSpeaker speaker{std::make_unique<FakeDevice>(log), steadySeconds};
};

TEST_F(DeviceSpeakerTest, NothingIsWrittenWhileNothingSounds) {
    speaker.start(steadySeconds(), 0, 24 * kTick);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(log.writeCount(), 0);
}

TEST_F(DeviceSpeakerTest, ATonePlaysForItsLengthThenTheDeviceRests) {
    speaker.start(steadySeconds(), 440, 2 * kTick);
    ASSERT_TRUE(waitUntil([&] { return log.finishCount() > 0; }));
    const int writes = log.writeCount();
    std::this_thread::sleep_for(100ms);
    const std::lock_guard lock(log.m);
    EXPECT_EQ(log.writes, writes) << "no writes once the tone is over";
    EXPECT_EQ(log.finishes, 1);
    const auto e = sound_test::heard(log.samples);
    ASSERT_TRUE(e);
    EXPECT_NEAR(static_cast<double>(e->length()), 2 * kTick * kRate, 0.01 * 2 * kTick * kRate);
    EXPECT_NEAR(sound_test::pitch(log.samples, *e, kRate), 440, 4.4);
}

// As the console does it: the second tone is started once the first one's
// time is up, a little late; on the device they join without a gap.
// The second tone is handed over while the first sounds, as the program
// does, so however late either thread runs the two join.
TEST_F(DeviceSpeakerTest, ToneAfterToneJoinsWithoutAGap) {
    speaker.start(steadySeconds(), 44, kTick);
    speaker.start(steadySeconds(), 66, kTick);
    waitUntil([&] { return log.finishCount() > 0; });
    const std::lock_guard lock(log.m);
    ASSERT_EQ(log.finishes, 1) << "the device rests after the two tones";
    const auto parts = sound_test::stretches(log.samples, 2);
    ASSERT_EQ(parts.size(), 1U);
    EXPECT_NEAR(static_cast<double>(parts[0].length()), 2 * kTick * kRate, 0.01 * kTick * kRate);
    const auto tick = static_cast<std::size_t>(kTick * kRate);
    const auto from = static_cast<std::size_t>(parts[0].first);
    EXPECT_NEAR(sound_test::pitch(log.samples, from, from + tick, kRate), 44, 0.44);
    EXPECT_NEAR(sound_test::pitch(log.samples, from + tick, from + 2 * tick, kRate), 66, 0.66);
}

TEST_F(DeviceSpeakerTest, TheEndStopsAToneAtOnce) {
    const double start = steadySeconds();
    speaker.start(start, 440, 10.0);
    std::this_thread::sleep_for(100ms);
    const double before = steadySeconds();
    speaker.stop(before);
    const double stopped = steadySeconds();
    EXPECT_LT(stopped - before, kAtOnce);
    const int writes = log.writeCount();
    std::this_thread::sleep_for(50ms);
    const std::lock_guard lock(log.m);
    EXPECT_EQ(log.writes, writes);
    EXPECT_EQ(log.discards, 1);
    // The device takes samples at its pace: it was given no more than the
    // time until the stop held, and a device's buffer besides.
    EXPECT_LT(static_cast<double>(log.samples.size()), (stopped - start + 0.1) * kRate);
}

TEST_F(DeviceSpeakerTest, AFailingDeviceLeavesTheProgramGoingInSilence) {
    {
        const std::lock_guard lock(log.m);
        log.failAfter = 3;
    }
    speaker.start(steadySeconds(), 440, 1.0);
    EXPECT_TRUE(waitUntil([&] { return speaker.failed(); }));
    const double before = steadySeconds();
    for (int i = 0; i < 200; ++i) speaker.start(steadySeconds(), 44, kTick);
    EXPECT_LT(steadySeconds() - before, kAtOnce) << "starting tones never waits (200 tones last 11 s)";
    EXPECT_EQ(log.writeCount(), 3);
}

// The speaker as the ioctl sees it: (seconds since the start, frequency).
struct SpeakerLog {
    std::mutex m;
    std::vector<std::pair<double, int>> calls;
};

struct ConsoleSpeakerTest : testing::Test {
    SpeakerLog log;
    double origin = steadySeconds();
    sound::ConsoleSpeaker speaker{[this](int f) {
                                      const std::lock_guard lock(log.m);
                                      log.calls.emplace_back(steadySeconds() - origin, f);
                                  },
                                  steadySeconds};

    std::vector<std::pair<double, int>> calls() {
        const std::lock_guard lock(log.m);
        return log.calls;
    }
};

TEST_F(ConsoleSpeakerTest, SoundsForTheToneLengthThenFallsSilent) {
    speaker.start(steadySeconds(), 440, 0.1);
    // A loaded machine may wake the speaker's thread late, never early: only
    // the silence's lower bound, counted from before the start, is asserted.
    waitUntil([&] { return calls().size() >= 2; });
    const auto c = calls();
    ASSERT_EQ(c.size(), 2U);
    EXPECT_EQ(c[0].second, 440);
    EXPECT_EQ(c[1].second, 0);
    EXPECT_GE(c[1].first, 0.095);
}

// A tone handed over while another sounds switches the pitch at that one's
// end, with no silence between: no call for silence comes before it.
TEST_F(ConsoleSpeakerTest, AToneHandedOverWhileAnotherSoundsFollowsIt) {
    speaker.start(steadySeconds(), 440, 0.1);
    speaker.start(steadySeconds(), 880, 0.1);
    waitUntil([&] { return calls().size() >= 3; });
    const auto c = calls();
    ASSERT_EQ(c.size(), 3U);
    EXPECT_EQ(c[0].second, 440);
    EXPECT_EQ(c[1].second, 880);
    EXPECT_EQ(c[2].second, 0);
    // Never early; a late thread only comes later.
    EXPECT_GE(c[1].first, 0.095);
    EXPECT_GE(c[2].first, 0.195);
}

TEST_F(ConsoleSpeakerTest, TheEndSilencesASoundingSpeaker) {
    speaker.start(steadySeconds(), 37, 10.0);
    std::this_thread::sleep_for(50ms);
    speaker.stop(steadySeconds());
    const auto c = calls();
    ASSERT_EQ(c.size(), 2U);
    EXPECT_EQ(c[1].second, 0);
    EXPECT_LT(c[1].first, kAtOnce);
}

TEST_F(ConsoleSpeakerTest, NoCallsWhileIdle) {
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(calls().empty());
}

}  // namespace
