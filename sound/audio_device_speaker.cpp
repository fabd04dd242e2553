// The audio thread. The program places a tone at the sample that sounds at
// its start time; the thread renders the timeline a little behind the
// clock (the device's buffer plus one block plus a margin), so a tone
// handed over a moment after the one before it ended still lands on its
// sample; one handed over while the one before sounds is queued behind it. While nothing is to be heard the device is
// drained and the thread sleeps; it wakes for the next tone and renders
// from that moment on.
#include "audio_device_speaker.hpp"

#include <array>

namespace sound {

namespace {

constexpr std::size_t kBlockFrames = 256;
constexpr double kMarginSeconds = 0.010;

}  // namespace

AudioDeviceSpeaker::AudioDeviceSpeaker(std::unique_ptr<PcmOutput> output, std::function<double()> clock)
    : output_(std::move(output)),
      clock_(std::move(clock)),
      timeline_(output_->rate(), clock_()),
      deviceClock_(timeline_),
      renderer_(output_->rate()),
      thread_([this] { run(); }) {}

AudioDeviceSpeaker::~AudioDeviceSpeaker() { stop(clock_()); }

void AudioDeviceSpeaker::start(double now, int frequency, double seconds) {
    if (handOver_.push(timeline_.place(now, frequency, seconds))) wake_.notify();
}

void AudioDeviceSpeaker::stop(double) {
    if (!thread_.joinable()) return;
    quit_.store(true);
    wake_.notify();
    thread_.join();
}

void AudioDeviceSpeaker::takeQueued() {
    while (!renderer_.full()) {
        const std::optional<ToneSpan> span = handOver_.pop();
        if (!span) return;
        renderer_.add(*span);
    }
}

void AudioDeviceSpeaker::run() {
    const auto lag = static_cast<std::int64_t>(output_->bufferedFrames() + kBlockFrames +
                                               kMarginSeconds * output_->rate());
    std::array<std::int16_t, kBlockFrames> block{};
    bool playing = false;
    while (!quit_.load()) {
        takeQueued();
        // Idle, the timeline follows the clock, and tones that ended unheard
        // (silences) leave the queue.
        if (!playing) renderer_.moveTo(deviceClock_.position(clock_()) - lag);
        if (renderer_.quiet()) {
            if (playing) {
                output_->finish();
                playing = false;
                continue;
            }
            wake_.wait(-1);
            continue;
        }
        playing = true;
        renderer_.render(block);
        if (!output_->write(block)) {
            failed_.store(true);
            return;
        }
    }
    output_->discard();
}

}  // namespace sound
