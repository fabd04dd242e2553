// The console speaker's thread and its ioctl.
#include "console_speaker.hpp"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <deque>

namespace sound {

namespace {

// The PC timer's input clock; the speaker's pitch is this divided by the
// divisor given to KIOCSOUND.
constexpr long kTimerHertz = 1193182;

}  // namespace

ConsoleSpeaker::ConsoleSpeaker(SpeakerControl control, std::function<double()> clock)
    : control_(std::move(control)),
      clock_(std::move(clock)),
      timeline_(kSampleRate, clock_()),
      thread_([this] { run(); }) {}

ConsoleSpeaker::~ConsoleSpeaker() { stop(clock_()); }

void ConsoleSpeaker::start(double now, int frequency, double seconds) {
    const ToneSpan span = timeline_.place(now, frequency, seconds);
    // One placed at the sample sounding now starts now, not a rounding later.
    const double start = span.start <= timeline_.position(now) ? now : timeline_.time(span.start);
    if (handOver_.push({frequency, start, timeline_.time(span.end())})) wake_.notify();
}

void ConsoleSpeaker::stop(double) {
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (!thread_.joinable()) return;
    quit_.store(true);
    wake_.notify();
    thread_.join();
}

// A tone that follows the one sounding switches the pitch at once, with no
// silence between. At most the tone sounding and the one after it are
// waiting here: the program waits for a tone's end before it asks again.
void ConsoleSpeaker::run() {
    std::deque<Tone> waiting;
    int sounding = 0;
    double end = 0.0;
    while (!quit_.load()) {
        while (const std::optional<Tone> tone = handOver_.pop()) waiting.push_back(*tone);
        const double now = clock_();
        while (!waiting.empty() && waiting.front().start <= now) {
            if (waiting.front().frequency != sounding) control_(waiting.front().frequency);
            sounding = waiting.front().frequency;
            end = waiting.front().end;
            waiting.pop_front();
        }
        if (sounding != 0 && now >= end) {
            control_(0);
            sounding = 0;
        }
        double next = -1.0;
        if (sounding != 0) next = end;
        if (!waiting.empty() && (next < 0 || waiting.front().start < next)) next = waiting.front().start;
        wake_.wait(next < 0 ? -1 : waitMilliseconds(next - now));
    }
    if (sounding != 0) control_(0);
}

SpeakerControl consoleSpeakerControl(int fd) {
    return [fd](int frequency) {
        // The division drops the fraction: 440 Hz gives a divisor of 2711.
        ioctl(fd, KIOCSOUND, frequency > 0 ? kTimerHertz / frequency : 0);
    };
}

bool consoleSpeakerWorks(int fd) { return ioctl(fd, KIOCSOUND, 0) == 0; }

}  // namespace sound
