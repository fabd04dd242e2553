// A speaker on a playback device: an audio thread renders the tones into
// the device and sleeps while nothing sounds. The program hands tones over
// through a lock-free ring and an eventfd, so starting a tone never waits
// for the thread. A device that fails leaves the thread silent for the rest
// of the run; the program does not notice.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "pcm_output.hpp"
#include "speaker.hpp"
#include "spsc_ring.hpp"
#include "tone_renderer.hpp"
#include "tone_timeline.hpp"
#include "wake_signal.hpp"

namespace sound {

class AudioDeviceSpeaker final : public Speaker {
public:
    // `clock` is the terminal's monotonic clock, read by the audio thread too.
    AudioDeviceSpeaker(std::unique_ptr<PcmOutput> output, std::function<double()> clock);
    ~AudioDeviceSpeaker() override;

    void start(double now, int frequency, double seconds) override;
    void stop(double now) override;
    // The device failed and the thread ended.
    bool failed() const { return failed_.load(); }

private:
    void run();
    void takeQueued();

    std::unique_ptr<PcmOutput> output_;
    std::function<double()> clock_;
    ToneTimeline timeline_;            // the program's side
    const ToneTimeline deviceClock_;   // the thread's copy, for positions only
    ToneRenderer renderer_;  // the audio thread's side
    SpscRing<ToneSpan, 64> handOver_;
    WakeSignal wake_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

}  // namespace sound
