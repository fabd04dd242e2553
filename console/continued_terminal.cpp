// The replayed part delivers keys as the replay terminal does, one when the
// program waits and has none queued (or, for a wait for a new key, in any
// case). Going live, the clock keeps the time the replay's sleeps reached,
// so a tone the game believes still sounding is waited out as it would be.
#include "continued_terminal.hpp"

#include <algorithm>

namespace con {

ContinuedTerminal::ContinuedTerminal(const recording::Recording& recording, Terminal& live)
    : ForwardingTerminal(live), recording_(recording), now_(live.now()) {}

bool ContinuedTerminal::goLiveIfDone() {
    if (!live_ && delivered_ == recording_.keys.size()) goLive();
    return live_;
}

void ContinuedTerminal::goLive() {
    live_ = true;
    offset_ = now_ - inner_.now();
    inner_.present(shown_, cursorVisible_);
}

void ContinuedTerminal::present(const Screen& screen, bool cursorVisible) {
    if (live_) {
        inner_.present(screen, cursorVisible);
        return;
    }
    shown_ = screen;
    cursorVisible_ = cursorVisible;
}

std::string ContinuedTerminal::takeQueuedKey() {
    if (!queue_.empty()) {
        std::string key = std::move(queue_.front());
        queue_.pop_front();
        return key;
    }
    return live_ ? inner_.takeQueuedKey() : std::string();
}

void ContinuedTerminal::queueTypedKeys() {
    if (goLiveIfDone()) inner_.queueTypedKeys();
}

void ContinuedTerminal::deliver() {
    queue_.push_back(recording_.keys[delivered_]);
    ++delivered_;
}

// The first wait after the last recorded key is the live keyboard's: the
// picture then is the one the game stood at.
void ContinuedTerminal::blockForNewKey() {
    if (goLiveIfDone())
        inner_.blockForNewKey();
    else
        deliver();
}

void ContinuedTerminal::blockForQueuedKey() {
    if (!queue_.empty()) return;
    if (goLiveIfDone())
        inner_.blockForQueuedKey();
    else
        deliver();
}

double ContinuedTerminal::now() { return live_ ? inner_.now() + offset_ : now_; }

void ContinuedTerminal::sleepUntil(double time) {
    if (live_)
        inner_.sleepUntil(time - offset_);
    else
        now_ = std::max(now_, time);
}

Services ContinuedTerminal::services() {
    Services offered = inner_.services();
    liveTones_ = offered.tones;
    offered.tones = this;
    return offered;
}

void ContinuedTerminal::startTone(int frequency, double seconds) {
    if (live_ && liveTones_) liveTones_->startTone(frequency, seconds);
}

void ContinuedTerminal::showLastPicture(const Screen& screen) {
    if (!live_) goLive();
    inner_.showLastPicture(screen);
}

}  // namespace con
