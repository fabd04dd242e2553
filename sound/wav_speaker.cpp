// The WAV speaker: the tone tape with the file as its sink.
#include "wav_speaker.hpp"

namespace sound {

WavSpeaker::WavSpeaker(std::unique_ptr<WavFile> file, double origin)
    : file_(std::move(file)), tape_(origin, [this](std::span<const std::int16_t> samples) { file_->append(samples); }) {}

}  // namespace sound
