// Playback of a recording on a terminal: the keys at a steady pace (8 a
// second to begin with), space to pause and resume, "+" and "-" for the
// speed, "." or Right one key on, "," or Left one key back, Home and End to
// the start and the end, "g" and a number to that key, "q" or Esc to
// leave; the last picture stays until a key. A status line on row 25 (while
// the window has 25 rows) says where the replay stands. To the end: no
// pace, no pause, no status, no wait at the end; only q and Esc still leave.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>

#include "forwarding_terminal.hpp"
#include "replay_terminal.hpp"

namespace con {

// Thrown by the playback to show the game from another key: the replay
// starts again with `keys` keys played in memory.
struct SeekTo {
    std::size_t keys = 0;
};

// What a replay keeps across the new starts a seek makes.
struct PlaybackState {
    std::size_t speed = 4;  // in the table of speeds: 8 keys a second
    bool paused = false;
};

// The display of a replay: each picture with the status line on row 25,
// while the window has 25 rows (the game itself leaves that row blank).
class PlaybackDisplay final : public ForwardingTerminal {
public:
    // `windowRows` tells the rows of the window now.
    PlaybackDisplay(Terminal& inner, std::function<int()> windowRows);

    // The status line, or none when empty; the last picture is shown again
    // with it.
    void setStatus(std::string text);

    void present(const Screen& screen, bool cursorVisible) override;
    void showLastPicture(const Screen& screen) override;

private:
    Screen withStatus(const Screen& screen) const;

    std::function<int()> windowRows_;
    std::string status_;
    Screen last_;
    bool cursorVisible_ = false;
    bool presented_ = false;
};

class TerminalPlayback final : public ReplayControls {
public:
    enum class Pace { paced, toEnd };

    // `keys` is the length of the recording; `status` may be null (no
    // status line).
    TerminalPlayback(Terminal& display, Pace pace, std::size_t keys, PlaybackState& state,
                     PlaybackDisplay* status = nullptr);

    double keysPerSecond() const;
    bool paused() const { return state_.paused; }

    void beforeKey(std::size_t index, const Screen& shown) override;
    void atEnd(std::size_t keys, const Screen& shown) override;

private:
    // Acts on every playback key waiting on the display's keyboard.
    void takePlaybackKeys();
    void act(const std::string& key);
    // Number entry after "g": digits, Backspace, Enter to go, Esc to stop.
    void enterNumber(const std::string& key);
    [[noreturn]] void seek(std::size_t keys);
    [[noreturn]] void leave();
    void leaveIfAsked();
    void showStatus();

    Terminal& display_;
    Pace pace_;
    std::size_t keys_;
    PlaybackState& state_;
    PlaybackDisplay* status_;
    std::size_t position_ = 0;  // keys played so far
    bool atEnd_ = false;
    bool step_ = false;
    bool entering_ = false;  // after "g"
    std::string number_;
    double lastKeyAt_;
    double lookedAt_ = -std::numeric_limits<double>::infinity();  // to the end: the keyboard's last look
};

}  // namespace con
