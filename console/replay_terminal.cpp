// The replay terminal. A key is pressed only when the program waits for one
// and the queue is empty (or, for a wait for a new key, in any case), which
// is the order in which a player's keys reach a program that reads every key
// it waits for.
#include "replay_terminal.hpp"

#include <algorithm>
#include <utility>

namespace con {

ReplayTerminal::ReplayTerminal(const recording::Recording& recording, ReplayControls& controls, Terminal* display)
    : recording_(recording), controls_(controls), display_(display) {}

void ReplayTerminal::present(const Screen& screen, bool cursorVisible) {
    shown_ = screen;
    if (display_) display_->present(screen, cursorVisible);
}

std::string ReplayTerminal::takeQueuedKey() {
    if (queue_.empty()) return {};
    std::string key = std::move(queue_.front());
    queue_.pop_front();
    return key;
}

void ReplayTerminal::deliver() {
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

double ReplayTerminal::now() { return display_ ? display_->now() : now_; }

void ReplayTerminal::sleepUntil(double time) {
    if (display_)
        display_->sleepUntil(time);
    else
        now_ = std::max(now_, time);
}

Services ReplayTerminal::services() {
    Services offered;
    if (display_) offered.tones = display_->services().tones;
    return offered;
}

void ReplayTerminal::showLastPicture(const Screen& screen) {
    shown_ = screen;
    if (display_) display_->showLastPicture(screen);
    controls_.atEnd(delivered_, screen);
}

}  // namespace con
