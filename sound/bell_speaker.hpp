// A speaker for where no sound can be made: the terminal's bell stands for
// the short low beep that answers a wrong key, and every other tone (the
// kick, the bolt, the silences) passes without a sound. The bell is rung
// once per beep and at most once in kBellGap seconds, so a held key does not
// ring on and on.
#pragma once

#include <functional>
#include <optional>

#include "sound/speaker.hpp"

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
    std::optional<double> lastRing_;
};

}  // namespace sound
