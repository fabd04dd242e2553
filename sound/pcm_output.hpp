// A playback device as the audio thread sees it: blocking writes of mono
// 16-bit samples. ALSA implements it; tests fake it.
#pragma once

#include <cstdint>
#include <span>

namespace sound {

class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    virtual int rate() const = 0;
    // Samples the device holds before they are heard: what is written now
    // sounds this much later.
    virtual int bufferedFrames() const = 0;
    // Blocks until the samples are taken. False when the device is gone for
    // good.
    virtual bool write(std::span<const std::int16_t> samples) = 0;
    // Lets what was written play out, then waits for more without playing.
    virtual void finish() = 0;
    // Stops at once, dropping what was written.
    virtual void discard() = 0;
};

}  // namespace sound
