// A recorded game played back: the keys come from the recording, one each
// time the program waits for a key, exactly as the in-memory test terminal
// presses its scripted keys, so the game reads them as it read them live.
// The pictures go to a display terminal (a replay on screen) or nowhere (a
// replay in memory, with a clock that only the program's sleeps move).
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "recording.hpp"
#include "screen.hpp"
#include "terminal.hpp"

namespace con {

// What happens around the keys a replay delivers: pacing and playback keys
// on a terminal, or the screens written down.
class ReplayControls {
public:
    virtual ~ReplayControls() = default;
    // The program waits for key number `index` (from 1) on the screen `shown`.
    virtual void beforeKey(std::size_t index, const Screen& shown) = 0;
    // The program has ended, or the recording has run out, after `keys` keys;
    // `shown` is the last picture.
    virtual void atEnd(std::size_t keys, const Screen& shown) = 0;
};

class ReplayTerminal final : public Terminal {
public:
    // `display` may be null. The recording must outlive the terminal.
    ReplayTerminal(const recording::Recording& recording, ReplayControls& controls, Terminal* display);

    std::size_t keysDelivered() const { return delivered_; }

    void present(const Screen& screen, bool cursorVisible) override;
    // Hands the last picture to the controls, which may hold it.
    void showLastPicture(const Screen& screen) override;
    std::string takeQueuedKey() override;
    // The recorded keys are pressed only when the program waits.
    void queueTypedKeys() override {}
    void blockForQueuedKey() override;
    void blockForNewKey() override;
    double now() override;
    void sleepUntil(double time) override;
    TimeOfDay timeOfDay() override { return recording_.clock; }
    // Tones sound on the display; ports, the shell and files keep their
    // defaults, as the game reads no file, runs no command, and a port
    // write only ever went to the floppy motor.
    Services services() override;

private:
    // Presses the next recorded key; when there is none, the replay ends.
    void deliver();

    const recording::Recording& recording_;
    ReplayControls& controls_;
    Terminal* display_;
    std::deque<std::string> queue_;
    Screen shown_;
    std::size_t delivered_ = 0;
    double now_ = 0.0;
};

}  // namespace con
