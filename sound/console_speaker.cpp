// The console speaker's thread and its ioctl.
#include "console_speaker.hpp"

#include <linux/kd.h>
#include <sys/ioctl.h>

namespace sound {

namespace {

// The PC timer's input clock; the speaker's pitch is this divided by the
// divisor given to KIOCSOUND.
constexpr long kTimerHertz = 1193182;

}  // namespace

// `thread_` is the last member, so the ring, the wake signal and `quit_` exist before `run()` uses
// them.
ConsoleSpeaker::ConsoleSpeaker(SpeakerControl control, std::function<double()> clock)
    : control_(std::move(control)), clock_(std::move(clock)), thread_([this] { run(); }) {}

ConsoleSpeaker::~ConsoleSpeaker() { stop(clock_()); }

// The end is stored as a clock time: 0.5 seconds from 10.0 ends at 10.5, however late the thread
// wakes.
void ConsoleSpeaker::start(double now, int frequency, double seconds) {
    if (handOver_.push({frequency, now + seconds})) wake_.notify();
}

void ConsoleSpeaker::stop(double) {
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (!thread_.joinable()) return;
    quit_.store(true);
    wake_.notify();
    thread_.join();
}

void ConsoleSpeaker::run() {
    bool sounding = false;
    double end = 0.0;
    while (!quit_.load()) {
        wake_.wait(sounding ? waitMilliseconds(end - clock_()) : -1);
        // Of several waiting tones the last one decides the pitch and the end.
        while (const std::optional<Tone> tone = handOver_.pop()) {
            control_(tone->frequency);
            sounding = tone->frequency != 0;
            end = tone->end;
        }
        if (sounding && clock_() >= end) {
            control_(0);
            sounding = false;
        }
    }
    // The kernel would keep sounding after the thread has gone.
    if (sounding) control_(0);
}

SpeakerControl consoleSpeakerControl(int fd) {
    return [fd](int frequency) {
        // The division drops the fraction: 440 Hz gives a divisor of 2711.
        ioctl(fd, KIOCSOUND, frequency > 0 ? kTimerHertz / frequency : 0);
    };
}

bool consoleSpeakerWorks(int fd) { return ioctl(fd, KIOCSOUND, 0) == 0; }

}  // namespace sound
