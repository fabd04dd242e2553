// A tone placed on a sample timeline: what the synthesis renders and what the
// program hands over to an audio thread.
#pragma once

#include <cstdint>

namespace sound {

// Samples per second of everything synthesized here.
constexpr int kSampleRate = 48000;

struct ToneSpan {
    int frequency = 0;  // hertz; 0 is a silence
    std::int64_t start = 0;  // first sample
    std::int64_t length = 0;  // samples
    std::int64_t end() const { return start + length; }
    friend bool operator==(const ToneSpan&, const ToneSpan&) = default;
};

}  // namespace sound
