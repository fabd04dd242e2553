// A speaker for where no sound can be made: the terminal's bell stands for
// the short low beep that answers a wrong key, and every other tone (the
// kick, the bolt, the silences) passes without a sound. The bell is rung
// once per beep and at most once in kBellGap seconds, so a held key does not
// ring on and on. Beeps are placed as on every speaker's timeline, and the
// gap is measured between their starts there; the bell itself rings when the
// beep is handed over, since only the program's own thread writes to the
// terminal.
#pragma once

#include <functional>
#include <optional>

#include "sound/speaker.hpp"
#include "sound/tone_timeline.hpp"

namespace sound {

// The wrong key's beep: 44 Hz.
constexpr int kBeepFrequency = 44;
constexpr double kBellGap = 0.25;

class BellSpeaker final : public Speaker {
public:
    explicit BellSpeaker(std::function<void()> ring) : ring_(std::move(ring)) {}
    void start(double now, int frequency, double seconds) override;
    void stop(double) override {}

private:
    std::function<void()> ring_;
    ToneTimeline timeline_{kSampleRate, 0.0};
    std::optional<double> lastRing_;
};

}  // namespace sound
