// The synthesis: queued tones to 16-bit samples. A square wave, band-limited
// so that its harmonics do not alias, at a moderate volume; a tone that starts
// from silence fades in over about a millisecond and one that ends in silence
// fades out over the same, so neither clicks. A tone that follows another
// directly goes on from its phase at full volume. Pure, and it allocates
// only when made: the same code fills a file and an audio device's buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "square_tables.hpp"
#include "tone_span.hpp"

namespace sound {

// Peak level of a tone, of the 16-bit full scale.
constexpr double kVolume = 0.2;
constexpr double kRampSeconds = 0.001;

class ToneRenderer {
public:
    explicit ToneRenderer(int rate);

    // Queues a tone; tones come in the order of their starts and do not
    // overlap. A tone that began before the cursor sounds from the cursor.
    // False when the queue is full.
    bool add(ToneSpan span);
    bool full() const { return count_ == queue_.size(); }
    // Ends every queued tone at `position` at the latest.
    void cut(std::int64_t position);
    // The next out.size() samples, from cursor() on.
    void render(std::span<std::int16_t> out);
    std::int64_t cursor() const { return cursor_; }
    // Carries on at `position`; a tone already begun by then sounds from there.
    void moveTo(std::int64_t position);
    // Nothing queued is still to be heard from the cursor on.
    bool quiet();

private:
    static constexpr std::size_t kQueueLength = 16;

    bool audible(const ToneSpan& s) const;
    void dropEnded();
    double sample(std::int64_t p);

    int rate_;
    double rampSamples_;
    std::array<ToneSpan, kQueueLength> queue_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::int64_t cursor_ = 0;
    SquareTables squares_;
    double phase_ = 0.0;  // in cycles, 0 to 1
    ToneSpan last_{};     // the tone that ended last
};

}  // namespace sound
