// The playback keys and the pace. Between two keys the replay sleeps in
// short stretches and looks at the keyboard after each, so a playback key
// acts within a fiftieth of a second; while paused it waits for a key
// without any timer.
#include "playback.hpp"

#include <algorithm>
#include <array>

#include "keys.hpp"

namespace con {

namespace {

constexpr std::array<double, 9> kSpeeds = {0.5, 1, 2, 4, 8, 16, 32, 64, 128};
constexpr std::size_t kDefaultSpeed = 4;
constexpr double kKeyboardLookSeconds = 0.02;

bool leaves(const std::string& key) { return key == "q" || key == "Q" || key == keys::esc; }

}  // namespace

TerminalPlayback::TerminalPlayback(Terminal& display, Pace pace)
    : display_(display), pace_(pace), speed_(kDefaultSpeed), lastKeyAt_(display.now()) {}

double TerminalPlayback::keysPerSecond() const { return kSpeeds[speed_]; }

void TerminalPlayback::act(const std::string& key) {
    if (leaves(key)) throw ProgramEnded{};
    if (key == " ") {
        paused_ = !paused_;
        step_ = false;
    } else if (key == "+") {
        speed_ = std::min(speed_ + 1, kSpeeds.size() - 1);
    } else if (key == "-") {
        speed_ = speed_ == 0 ? 0 : speed_ - 1;
    } else if (key == "." && paused_) {
        step_ = true;
    }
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

void TerminalPlayback::beforeKey(std::size_t, const Screen&) {
    if (pace_ == Pace::toEnd) {
        leaveIfAsked();
        return;
    }
    display_.queueTypedKeys();
    takePlaybackKeys();
    for (;;) {
        if (paused_) {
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

// Keys pressed during the playback were playback keys; only one pressed
// now lets the picture go.
void TerminalPlayback::atEnd(std::size_t, const Screen&) {
    if (pace_ == Pace::toEnd) return;
    display_.queueTypedKeys();
    while (!display_.takeQueuedKey().empty()) {
    }
    display_.blockForQueuedKey();
    display_.takeQueuedKey();
}

}  // namespace con
