// A speaker that sounds nothing itself: each tone goes out as one line
// "tone FREQUENCY SECONDS" on a descriptor that another program reads (the
// game server, which plays the tones in the player's browser).
// VIMBA_SOUND=fd:N selects it.
#pragma once

#include <string>
#include <string_view>

#include "speaker.hpp"

namespace sound {

// The line of one tone event, with its line feed.
std::string toneEventLine(int frequency, double seconds);

class ToneEventSpeaker final : public Speaker {
public:
    explicit ToneEventSpeaker(int descriptor) : descriptor_(descriptor) {}
    void start(double now, int frequency, double seconds) override;
    void stop(double) override {}

private:
    int descriptor_;
};

}  // namespace sound
