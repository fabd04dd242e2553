// Rendering tones from the square tables.
#include "tone_renderer.hpp"

#include <algorithm>
#include <cmath>

namespace sound {

namespace {

// Turns queued tones into samples one at a time: render takes the value at the cursor from sample,
// then advances the cursor. The queue is a ring with the current tone at its head. dropEnded
// retires tones the cursor has passed and keeps the latest in last_, so the next tone can tell
// whether it follows on. Phase carries over from sample to sample, so samples have to be made in
// order.
constexpr double kFullScale = 32767.0;
// A tone starts in the middle of its high half, away from an edge.
constexpr double kStartPhase = 0.25;

}  // namespace

ToneRenderer::ToneRenderer(int rate) : rate_(rate), rampSamples_(kRampSeconds * rate), squares_(rate) {}

bool ToneRenderer::add(ToneSpan span) {
    if (full()) return false;
    // Come too late for its start: it sounds from now, fading in.
    if (span.start < cursor_) {
        span.length = std::max<std::int64_t>(0, span.end() - cursor_);
        span.start = cursor_;
    }
    queue_[(head_ + count_) % kQueueLength] = span;
    ++count_;
    return true;
}

// Relies on the queue being in order of start: cutting spans 50 to 150 and 150 to 200 at 100
// shortens the first to 50 samples and drops the second.
void ToneRenderer::cut(std::int64_t position) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        ToneSpan& s = queue_[(head_ + i) % kQueueLength];
        if (s.start >= position) break;
        s.length = std::min(s.length, position - s.start);
        ++kept;
    }
    count_ = kept;
}

void ToneRenderer::moveTo(std::int64_t position) {
    cursor_ = position;
    dropEnded();
    if (count_ == 0) return;
    ToneSpan& first = queue_[head_];
    if (first.start < position) {
        // The length is worked out before start moves, since end() depends on both.
        first.length = first.end() - position;
        first.start = position;
    }
}

bool ToneRenderer::quiet() {
    dropEnded();
    for (std::size_t i = 0; i < count_; ++i)
        if (audible(queue_[(head_ + i) % kQueueLength])) return false;
    return true;
}

bool ToneRenderer::audible(const ToneSpan& s) const {
    return s.length > 0 && squares_.forFrequency(s.frequency) != nullptr;
}

void ToneRenderer::dropEnded() {
    while (count_ > 0 && queue_[head_].end() <= cursor_) {
        last_ = queue_[head_];
        head_ = (head_ + 1) % kQueueLength;
        --count_;
    }
}

void ToneRenderer::render(std::span<std::int16_t> out) {
    for (std::int16_t& s : out) {
        s = static_cast<std::int16_t>(std::lround(sample(cursor_) * kVolume * kFullScale));
        ++cursor_;
    }
}

double ToneRenderer::sample(std::int64_t p) {
    dropEnded();
    if (count_ == 0) return 0.0;
    const ToneSpan& s = queue_[head_];
    if (p < s.start || !audible(s)) return 0.0;

    const bool followsOn = last_.end() == s.start && audible(last_);
    if (p == s.start && !followsOn) phase_ = kStartPhase;
    const ToneSpan* next = count_ > 1 ? &queue_[(head_ + 1) % kQueueLength] : nullptr;
    const bool goesOn = next && next->start == s.end() && audible(*next);
    double gain = 1.0;
    // With a ramp of 48 samples the first gets gain 0.5/48 and the 48th 47.5/48; the fade-out
    // mirrors this, and taking the minimum lets a short tone do both.
    if (!followsOn) gain = std::min(gain, (static_cast<double>(p - s.start) + 0.5) / rampSamples_);
    if (!goesOn) gain = std::min(gain, (static_cast<double>(s.end() - p) - 0.5) / rampSamples_);

    const double dt = static_cast<double>(s.frequency) / rate_;
    const double v = SquareTables::at(squares_.forFrequency(s.frequency), phase_) * std::max(gain, 0.0);
    phase_ += dt;
    // Keeps the phase below one cycle, as the table lookup indexes by it.
    phase_ -= std::floor(phase_);
    return v;
}

}  // namespace sound
