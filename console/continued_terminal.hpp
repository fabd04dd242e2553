// A game continued from its recording: the recorded keys are played first,
// in memory, with nothing shown, sounded or waited for; when they run out the
// picture as it stood is shown and the game goes on live on the terminal
// behind. The game cannot tell: it reads the recorded keys as it read them
// live, and its clock runs on without a jump.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "forwarding_terminal.hpp"
#include "recording.hpp"

namespace con {

class ContinuedTerminal final : public ForwardingTerminal, private ToneOutput {
public:
    // The recording must outlive the terminal; `live` is where the game
    // goes on (a recording terminal, so its new keys are kept).
    ContinuedTerminal(const recording::Recording& recording, Terminal& live);

    bool live() const { return live_; }

    void present(const Screen& screen, bool cursorVisible) override;
    void showLastPicture(const Screen& screen) override;
    std::string takeQueuedKey() override;
    void queueTypedKeys() override;
    void blockForQueuedKey() override;
    void blockForNewKey() override;
    double now() override;
    void sleepUntil(double time) override;
    TimeOfDay timeOfDay() override { return recording_.clock; }
    // The live terminal's services, but tones only once live.
    Services services() override;

private:
    // Presses the next recorded key.
    void deliver();
    // Goes live once every recorded key is delivered; whether live.
    bool goLiveIfDone();
    void goLive();
    void startTone(int frequency, double seconds) override;

    const recording::Recording& recording_;
    std::deque<std::string> queue_;  // recorded keys not yet taken
    std::size_t delivered_ = 0;
    bool live_ = false;
    Screen shown_;
    bool cursorVisible_ = false;
    ToneOutput* liveTones_ = nullptr;
    double now_;           // the clock while replaying: the start plus the sleeps
    double offset_ = 0.0;  // live: what the replay's sleeps moved the clock on
};

}  // namespace con
