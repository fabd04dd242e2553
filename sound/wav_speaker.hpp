// A speaker that writes what would have sounded to a WAV file, silence
// included, from its creation to the program's end: for tests.
#pragma once

#include <memory>

#include "speaker.hpp"
#include "tone_tape.hpp"
#include "wav_file.hpp"

namespace sound {

class WavSpeaker final : public Speaker {
public:
    WavSpeaker(std::unique_ptr<WavFile> file, double origin);
    void start(double now, int frequency, double seconds) override { tape_.start(now, frequency, seconds); }
    void stop(double now) override { tape_.stop(now); }

private:
    std::unique_ptr<WavFile> file_;
    ToneTape tape_;
};

}  // namespace sound
