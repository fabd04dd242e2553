// The playback keys and the pace. Between two keys the replay sleeps in
// short stretches and looks at the keyboard after each, so a playback key
// acts within a fiftieth of a second; while paused it waits for a key
// without any timer. A step back, or any jump, starts the replay again
// from the first key, in memory, up to the key to show.
#include "playback.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "keys.hpp"

namespace con {

namespace {

constexpr std::array<double, 9> kSpeeds = {0.5, 1, 2, 4, 8, 16, 32, 64, 128};
constexpr double kKeyboardLookSeconds = 0.02;
// Black on light grey, the colours of the viewer's page.
constexpr int kStatusForeground = 0;
constexpr int kStatusBackground = 7;

bool leaves(const std::string& key) { return key == "q" || key == "Q" || key == keys::esc; }

std::string speedText(double keysPerSecond) {
    return keysPerSecond < 1 ? "1/2" : std::to_string(static_cast<int>(keysPerSecond));
}

}  // namespace

PlaybackDisplay::PlaybackDisplay(Terminal& inner, std::function<int()> windowRows)
    : ForwardingTerminal(inner), windowRows_(std::move(windowRows)) {}

void PlaybackDisplay::setStatus(std::string text) {
    if (text == status_) return;
    status_ = std::move(text);
    if (presented_) inner_.present(withStatus(last_), cursorVisible_);
}

void PlaybackDisplay::present(const Screen& screen, bool cursorVisible) {
    last_ = screen;
    cursorVisible_ = cursorVisible;
    presented_ = true;
    inner_.present(withStatus(screen), cursorVisible);
}

void PlaybackDisplay::showLastPicture(const Screen& screen) {
    last_ = screen;
    presented_ = true;
    inner_.present(withStatus(screen), false);
}

// Row 25 only where the window has it and the game left it blank, so the
// status never asks for a larger window or covers the game.
Screen PlaybackDisplay::withStatus(const Screen& screen) const {
    if (status_.empty() || windowRows_() < kRows) return screen;
    for (const Cell& c : screen.rowCells(kRows))
        if (c.byte != ' ' && c.byte != 0) return screen;
    Screen shown = screen;
    const int row = screen.cursorRow();
    const int col = screen.cursorCol();
    shown.locate(kRows, 1);
    shown.setColor(kStatusForeground, kStatusBackground);
    const std::size_t room = static_cast<std::size_t>(shown.width() - 1);
    const std::string text = status_.substr(0, room) + std::string(room - std::min(room, status_.size()), ' ');
    for (const char c : text) shown.writeByte(static_cast<std::uint8_t>(c));
    shown.setColor(screen.foreground(), screen.background());
    shown.locate(row, col);
    return shown;
}

TerminalPlayback::TerminalPlayback(Terminal& display, Pace pace, std::size_t keys, PlaybackState& state,
                                   PlaybackDisplay* status)
    : display_(display), pace_(pace), keys_(keys), state_(state), status_(status), lastKeyAt_(display.now()) {}

double TerminalPlayback::keysPerSecond() const { return kSpeeds[state_.speed]; }

void TerminalPlayback::showStatus() {
    if (!status_ || pace_ == Pace::toEnd) return;
    std::string text = " key " + std::to_string(position_) + " of " + std::to_string(keys_);
    if (entering_) {
        text += "   go to key: " + number_ + "_   Enter goes, Esc does not";
    } else {
        text += "   " + speedText(keysPerSecond()) + " keys/s" + (state_.paused ? "   paused" : "");
        text += "   , . Home End g  space + -  q";
    }
    status_->setStatus(text);
}

void TerminalPlayback::seek(std::size_t keys) {
    state_.paused = true;
    throw SeekTo{std::min(keys, keys_)};
}

// The picture stays without the status line.
void TerminalPlayback::leave() {
    if (status_) status_->setStatus({});
    throw ProgramEnded{};
}

void TerminalPlayback::enterNumber(const std::string& key) {
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9' && number_.size() < 9) {
        number_ += key;
    } else if (key == keys::backspace && !number_.empty()) {
        number_.pop_back();
    } else if (key == keys::enter) {
        entering_ = false;
        if (!number_.empty()) seek(std::stoul(number_));
    } else if (key == keys::esc) {
        entering_ = false;
    }
}

void TerminalPlayback::act(const std::string& key) {
    if (entering_) {
        enterNumber(key);
    } else if (leaves(key)) {
        leave();
    } else if (key == " ") {
        state_.paused = !state_.paused;
        step_ = false;
    } else if (key == "+") {
        state_.speed = std::min(state_.speed + 1, kSpeeds.size() - 1);
    } else if (key == "-") {
        state_.speed = state_.speed == 0 ? 0 : state_.speed - 1;
    } else if (key == "." || key == keys::right) {
        // One key on, and paused there.
        state_.paused = true;
        step_ = !atEnd_;
    } else if (key == "," || key == keys::left) {
        if (position_ > 0) seek(position_ - 1);
    } else if (key == keys::home) {
        seek(0);
    } else if (key == keys::end) {
        if (!atEnd_) seek(keys_);
    } else if (key == "g" || key == "G") {
        entering_ = true;
        number_.clear();
    } else if (atEnd_) {
        leave();
    }
    showStatus();
}

void TerminalPlayback::takePlaybackKeys() {
    for (std::string key = display_.takeQueuedKey(); !key.empty(); key = display_.takeQueuedKey()) act(key);
}

// To the end only q and Esc count, and the keyboard is looked at no more
// often than while paced.
void TerminalPlayback::leaveIfAsked() {
    const double t = display_.now();
    if (t < lookedAt_ + kKeyboardLookSeconds) return;
    lookedAt_ = t;
    display_.queueTypedKeys();
    for (std::string key = display_.takeQueuedKey(); !key.empty(); key = display_.takeQueuedKey())
        if (leaves(key)) throw ProgramEnded{};
}

void TerminalPlayback::beforeKey(std::size_t index, const Screen&) {
    position_ = index - 1;
    if (pace_ == Pace::toEnd) {
        leaveIfAsked();
        return;
    }
    showStatus();
    display_.queueTypedKeys();
    takePlaybackKeys();
    for (;;) {
        if (state_.paused) {
            if (step_) {
                step_ = false;
                break;
            }
            display_.blockForQueuedKey();
            takePlaybackKeys();
            continue;
        }
        const double due = lastKeyAt_ + 1.0 / keysPerSecond();
        const double t = display_.now();
        if (t >= due) break;
        display_.sleepUntil(std::min(due, t + kKeyboardLookSeconds));
        display_.queueTypedKeys();
        takePlaybackKeys();
    }
    lastKeyAt_ = display_.now();
}

// Keys pressed during the playback were playback keys; at the end a key
// that moves (back, Home, a number) goes on seeking, any other one lets the
// picture go.
void TerminalPlayback::atEnd(std::size_t keys, const Screen&) {
    if (pace_ == Pace::toEnd) return;
    position_ = keys;
    atEnd_ = true;
    state_.paused = true;
    showStatus();
    display_.queueTypedKeys();
    while (!display_.takeQueuedKey().empty()) {
    }
    for (;;) {
        display_.blockForQueuedKey();
        takePlaybackKeys();
    }
}

}  // namespace con
