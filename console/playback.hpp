// Playback of a recording on a terminal: the keys at a steady pace (8 a
// second to begin with), space to pause and resume, "+" and "-" for the
// speed, "." for one key while paused, "q" or Esc to leave; the last picture
// stays until a key. To the end: no pace, no pause, no wait at the end;
// only q and Esc still leave.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include "replay_terminal.hpp"

namespace con {

class TerminalPlayback final : public ReplayControls {
public:
    enum class Pace { paced, toEnd };

    TerminalPlayback(Terminal& display, Pace pace);

    double keysPerSecond() const;
    bool paused() const { return paused_; }

    void beforeKey(std::size_t index, const Screen& shown) override;
    void atEnd(std::size_t keys, const Screen& shown) override;

private:
    // Acts on every playback key waiting on the display's keyboard.
    void takePlaybackKeys();
    void act(const std::string& key);
    void leaveIfAsked();

    Terminal& display_;
    Pace pace_;
    std::size_t speed_;
    bool paused_ = false;
    bool step_ = false;
    double lastKeyAt_;
    double lookedAt_ = -std::numeric_limits<double>::infinity();  // to the end: the keyboard's last look
};

}  // namespace con
