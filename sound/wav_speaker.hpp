// A speaker that writes what would have sounded to a WAV file, silence
// included, from its creation to the program's end: for tests.
#pragma once

#include <memory>

#include "speaker.hpp"
#include "tone_renderer.hpp"
#include "tone_timeline.hpp"
#include "wav_file.hpp"

namespace sound {

class WavSpeaker final : public Speaker {
public:
    WavSpeaker(std::unique_ptr<WavFile> file, double origin);
    void start(double now, int frequency, double seconds) override;
    void stop(double now) override;

private:
    // Renders and appends everything before `position`.
    void writeUpTo(std::int64_t position);

    std::unique_ptr<WavFile> file_;
    ToneTimeline timeline_;
    ToneRenderer renderer_;
    bool stopped_ = false;
};

}  // namespace sound
