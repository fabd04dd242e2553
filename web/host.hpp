// What the page gives the game that runs in it: the keyboard's bytes, a wait
// that yields to the page, its clocks, and a place for frames, tones and the
// game's recording. The browser's is in browser_main.cpp; a scripted one
// (script_host) plays a fixed key script, natively or in WebAssembly, for
// the test that compares their frames.
#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "console/numbers.hpp"

namespace web {

inline constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

class Host {
public:
    virtual ~Host() = default;

    // The bytes typed since the last call, as the page's terminal sends them.
    virtual std::string takeInput() = 0;
    // Returns once input may have come or `deadline` (on the clock of now())
    // has passed; false when no input will ever come (the page is closing,
    // the script is played), which ends the game.
    virtual bool wait(double deadline) = 0;
    // Seconds on a monotonic clock; the local time of day.
    virtual double now() = 0;
    virtual con::TimeOfDay timeOfDay() = 0;

    // The bytes that bring the page's terminal to the game's picture.
    virtual void showFrame(std::string_view bytes) = 0;
    virtual void startTone(int frequency, double seconds) = 0;
    // The recording of the game so far (its header, and the keys of a game
    // that is continued); then each key's line as it is pressed.
    virtual void recordingStarted(std::string_view text) = 0;
    virtual void keyRecorded(std::string_view line) = 0;
};

}  // namespace web
