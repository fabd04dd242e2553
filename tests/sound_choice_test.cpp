// The backend choice as a table: the variable's values against what the
// machine offers, with the probes faked; and the probes asked only when
// their answer counts (the audio probe opens the device).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/backend_choice.hpp"
#include "sound/bell_speaker.hpp"

namespace {

using sound::Backend;
using sound::BackendChoice;

struct Case {
    std::string name;
    std::string setting;
    bool ssh;
    bool virtualConsole;
    bool device;
    BackendChoice expected;
};

TEST(SoundChoice, EveryEnvironmentGetsItsBackend) {
    const BackendChoice silent{};
    const BackendChoice speaker{Backend::consoleSpeaker, {}};
    const BackendChoice audio{Backend::audioDevice, {}};
    const std::vector<Case> table = {
        {"virtual console", "", false, true, true, speaker},
        {"virtual console over ssh", "", true, true, false, speaker},
        {"local session with a device", "", false, false, true, audio},
        {"local session without a device", "", false, false, false, silent},
        {"ssh with a device", "", true, false, true, silent},
        {"auto as unset", "auto", false, false, true, audio},
        {"auto over ssh", "auto", true, false, true, silent},
        {"on over ssh", "on", true, false, true, audio},
        {"on on a virtual console", "on", true, true, true, speaker},
        {"on without a device", "on", false, false, false, silent},
        {"off with everything", "off", false, true, true, silent},
        {"wav", "wav:/tmp/out.wav", true, true, true, {Backend::wavFile, "/tmp/out.wav"}},
        {"wav with a colon in the path", "wav:a:b.wav", false, false, false, {Backend::wavFile, "a:b.wav"}},
        {"wav without a path", "wav:", false, false, true, silent},
        {"bell", "bell", true, true, true, {Backend::terminalBell, {}}},
        {"unknown value is auto", "loud", false, false, true, audio},
        {"unknown value over ssh", "loud", true, false, true, silent},
        {"tone events", "fd:5", true, true, true, {Backend::toneEvents, {}, 5}},
        {"tone events on the terminal's descriptor", "fd:1", false, false, true, audio},
        {"tone events without a number", "fd:", false, false, true, audio},
        {"tone events with a bad number", "fd:7x", false, false, true, audio},
    };
    for (const Case& c : table) {
        const sound::SoundProbes probes{[&c] { return c.virtualConsole; }, [&c] { return c.device; }};
        EXPECT_EQ(sound::chooseBackend({c.setting, c.ssh}, probes), c.expected) << c.name;
    }
}

TEST(SoundChoice, TheDeviceIsOpenedOnlyWhenItCanBeChosen) {
    struct Asked {
        std::string setting;
        bool ssh;
        bool virtualConsole;
        int consoleProbes;
        int deviceProbes;
    };
    const std::vector<Asked> table = {
        {"", false, false, 1, 1}, {"", true, false, 1, 0},      {"", false, true, 1, 0},
        {"on", true, false, 1, 1}, {"off", false, false, 0, 0}, {"wav:x", false, false, 0, 0},
        {"bell", false, true, 0, 0},
    };
    for (const Asked& a : table) {
        int console = 0;
        int device = 0;
        const sound::SoundProbes probes{[&] { return ++console, a.virtualConsole; }, [&] { return ++device, true; }};
        sound::chooseBackend({a.setting, a.ssh}, probes);
        EXPECT_EQ(console, a.consoleProbes) << a.setting << " ssh " << a.ssh;
        EXPECT_EQ(device, a.deviceProbes) << a.setting << " ssh " << a.ssh;
    }
}

// The bell answers the wrong key's beep alone, once per beep, and not again
// within the gap however fast the beeps come.
TEST(SoundChoice, TheBellRingsForTheBeepAloneAndNotTooOften) {
    struct Tone {
        double at;
        int frequency;
        bool rings;
    };
    const std::vector<Tone> tones = {
        {0.00, 0, false},    // the title's silence
        {0.10, 44, true},    // a wrong key
        {0.20, 37, false},   // the kick
        {0.30, 66, false},   // a bolt step
        {0.40, 44, true},    // a wrong key, a gap after the last bell
        {0.50, 44, false},   // too soon after it
        {0.60, 44, false},
        {0.66, 44, true},
        {5.00, 45, false},
    };
    int rings = 0;
    sound::BellSpeaker bell([&rings] { ++rings; });
    int expected = 0;
    for (const Tone& t : tones) {
        bell.start(t.at, t.frequency, 1 / 18.2);
        expected += t.rings ? 1 : 0;
        EXPECT_EQ(rings, expected) << "tone at " << t.at;
    }
    bell.stop(6.0);
    EXPECT_EQ(rings, expected);
}

}  // namespace
