// The tones of a run as one tape of samples from a start time on, silence
// included, rendered as they are started and handed to a sink block by
// block: a file (the WAV speaker) or memory. A tone's samples are given once
// the next tone (or the end) shows whether it fades out or runs straight on.
// Pure.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "tone_renderer.hpp"
#include "tone_timeline.hpp"

namespace sound {

using SampleSink = std::function<void(std::span<const std::int16_t>)>;

class ToneTape {
public:
    // `origin` is the time the tape starts at, on the clock of the tones.
    ToneTape(double origin, SampleSink sink);

    void start(double now, int frequency, double seconds);
    // Ends the tape at `now`, cutting a tone still sounding; later calls do
    // nothing.
    void stop(double now);

private:
    // Renders and hands over everything before `position`.
    void renderUpTo(std::int64_t position);

    SampleSink sink_;
    ToneTimeline timeline_;
    ToneRenderer renderer_;
    bool stopped_ = false;
};

}  // namespace sound
