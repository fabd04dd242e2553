// The tape renders lazily, in blocks of a fixed size.
#include "tone_tape.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace sound {

// Each start places its tone, queues it and renders only as far as its first sample, so the
// renderer knows what follows the previous tone before making that tone's last samples. stop
// renders what remains and closes the tape.
ToneTape::ToneTape(double origin, SampleSink sink)
    : sink_(std::move(sink)), timeline_(kSampleRate, origin), renderer_(kSampleRate) {}

void ToneTape::start(double now, int frequency, double seconds) {
    if (stopped_) return;
    const ToneSpan span = timeline_.place(now, frequency, seconds);
    renderer_.add(span);
    renderUpTo(span.start);
}

void ToneTape::stop(double now) {
    if (stopped_) return;
    stopped_ = true;
    // Tones queued behind a long one can put the cursor past now, and samples already handed over
    // cannot be taken back.
    const std::int64_t end = std::max(timeline_.position(now), renderer_.cursor());
    renderer_.cut(end);
    renderUpTo(end);
}

void ToneTape::renderUpTo(std::int64_t position) {
    std::array<std::int16_t, 4096> block{};
    while (renderer_.cursor() < position) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(block.size(), position - renderer_.cursor()));
        renderer_.render(std::span(block).first(n));
        sink_(std::span<const std::int16_t>(block).first(n));
    }
}

}  // namespace sound
