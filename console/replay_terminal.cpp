// The replay terminal. A key is pressed only when the program waits for one
// and the queue is empty (or, for a wait for a new key, in any case), which
// is the order in which a player's keys reach a program that reads every key
// it waits for.
#include "replay_terminal.hpp"

#include <algorithm>
#include <utility>

namespace con {

ReplayTerminal::ReplayTerminal(const recording::Recording& recording, ReplayControls& controls, Terminal* display,
                               std::size_t inMemory, GameTime time)
    : recording_(recording),
      controls_(controls),
      display_(display),
      inMemory_(inMemory),
      time_(time),
      showing_(display && inMemory == 0),
      now_(display ? display->now() : 0.0) {}

void ReplayTerminal::present(const Screen& screen, bool cursorVisible) {
    shown_ = screen;
    cursorVisible_ = cursorVisible;
    if (showing_) display_->present(screen, cursorVisible);
}

// The clock goes on from where the keys played in memory left it.
void ReplayTerminal::startShowing() {
    showing_ = true;
    offset_ = now_ - display_->now();
    display_->present(shown_, cursorVisible_);
}

std::string ReplayTerminal::takeQueuedKey() {
    if (queue_.empty()) return {};
    std::string key = std::move(queue_.front());
    queue_.pop_front();
    return key;
}

void ReplayTerminal::deliver() {
    if (display_ && !showing_ && delivered_ >= inMemory_) startShowing();
    if (delivered_ < inMemory_ && delivered_ < recording_.keys.size()) {
        queue_.push_back(recording_.keys[delivered_]);
        ++delivered_;
        return;
    }
    if (delivered_ == recording_.keys.size()) {
        controls_.atEnd(delivered_, shown_);
        throw ProgramEnded{};
    }
    controls_.beforeKey(delivered_ + 1, shown_);
    queue_.push_back(recording_.keys[delivered_]);
    ++delivered_;
}

void ReplayTerminal::blockForNewKey() { deliver(); }

void ReplayTerminal::blockForQueuedKey() {
    if (queue_.empty()) deliver();
}

double ReplayTerminal::now() {
    return showing_ && time_ == GameTime::kept ? display_->now() + offset_ : now_;
}

void ReplayTerminal::sleepUntil(double time) {
    if (showing_ && time_ == GameTime::kept)
        display_->sleepUntil(time - offset_);
    else
        now_ = std::max(now_, time);
}

Services ReplayTerminal::services() {
    if (display_ && time_ == GameTime::kept) displayTones_ = display_->services().tones;
    Services offered;
    offered.tones = this;
    return offered;
}

void ReplayTerminal::startTone(int frequency, double seconds) {
    if (showing_ && displayTones_) displayTones_->startTone(frequency, seconds);
}

void ReplayTerminal::showLastPicture(const Screen& screen) {
    shown_ = screen;
    if (display_) display_->showLastPicture(screen);
    showing_ = display_ != nullptr;
    controls_.atEnd(delivered_, screen);
}

}  // namespace con
