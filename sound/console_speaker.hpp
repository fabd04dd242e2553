// The PC speaker of a Linux virtual console. The kernel sounds a square
// wave of the given pitch until told otherwise; a small thread switches it
// to each tone at the tone's start and off when its time is up, sleeping in
// poll(2) meanwhile. Tones are placed as on every speaker's timeline: one
// handed over while another sounds starts at that one's end.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "speaker.hpp"
#include "spsc_ring.hpp"
#include "tone_timeline.hpp"
#include "wake_signal.hpp"

namespace sound {

// Sets the speaker sounding `frequency` hertz, or silent for 0.
using SpeakerControl = std::function<void(int frequency)>;

class ConsoleSpeaker final : public Speaker {
public:
    ConsoleSpeaker(SpeakerControl control, std::function<double()> clock);
    ~ConsoleSpeaker() override;

    void start(double now, int frequency, double seconds) override;
    void stop(double now) override;

private:
    struct Tone {
        int frequency = 0;
        double start = 0.0;
        double end = 0.0;
    };

    void run();

    SpeakerControl control_;
    std::function<double()> clock_;
    ToneTimeline timeline_;  // the program's side
    SpscRing<Tone, 64> handOver_;
    WakeSignal wake_;
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

// The speaker of the virtual console on `fd`, through the KIOCSOUND ioctl.
SpeakerControl consoleSpeakerControl(int fd);
// Whether the process may drive the speaker of the console on `fd`.
bool consoleSpeakerWorks(int fd);

}  // namespace sound
