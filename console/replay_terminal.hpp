// A recorded game played back: the keys come from the recording, one each
// time the program waits for a key, exactly as the in-memory test terminal
// presses its scripted keys, so the game reads them as it read them live.
// The pictures go to a display terminal (a replay on screen) or nowhere (a
// replay in memory, with a clock that only the program's sleeps move). A
// replay on screen may first play a number of keys in memory, to show the
// game from there on (seeking), and may leave the game's tones and pauses
// out (to the end).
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

// The controls of a replay nobody watches: the keys go in, nothing is shown.
class NoReplayControls final : public ReplayControls {
public:
    void beforeKey(std::size_t, const Screen&) override {}
    void atEnd(std::size_t, const Screen&) override {}
};

// How a replay on screen spends the game's time: as the game did (its tones
// sound and are waited for), or not at all.
enum class GameTime { kept, skipped };

class ReplayTerminal final : public Terminal, private ToneOutput {
public:
    // `display` may be null. The recording must outlive the terminal. The
    // first `inMemory` keys are played with nothing shown or sounded and no
    // controls asked.
    ReplayTerminal(const recording::Recording& recording, ReplayControls& controls, Terminal* display,
                   std::size_t inMemory = 0, GameTime time = GameTime::kept);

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
    // The first picture after the keys played in memory.
    void startShowing();
    void startTone(int frequency, double seconds) override;

    const recording::Recording& recording_;
    ReplayControls& controls_;
    Terminal* display_;
    std::deque<std::string> queue_;
    Screen shown_;
    std::size_t delivered_ = 0;
    std::size_t inMemory_;
    GameTime time_;
    bool showing_;  // pictures, tones and waits go to the display
    bool cursorVisible_ = false;
    ToneOutput* displayTones_ = nullptr;
    double now_;           // the game's clock while nothing is shown, or while its time is skipped
    double offset_ = 0.0;  // shown: what the clock of the display is behind the game's
};

}  // namespace con
