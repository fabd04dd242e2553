// The WAV speaker renders lazily: a tone's samples are written once the next
// tone (or the end) shows whether it fades out or runs straight on.
#include "wav_speaker.hpp"

#include <algorithm>
#include <array>

namespace sound {

WavSpeaker::WavSpeaker(std::unique_ptr<WavFile> file, double origin)
    : file_(std::move(file)), timeline_(kSampleRate, origin), renderer_(kSampleRate) {}

void WavSpeaker::start(double now, int frequency, double seconds) {
    if (stopped_) return;
    const ToneSpan span = timeline_.place(now, frequency, seconds);
    renderer_.add(span);
    writeUpTo(span.start);
}

void WavSpeaker::stop(double now) {
    if (stopped_) return;
    stopped_ = true;
    const std::int64_t end = std::max(timeline_.position(now), renderer_.cursor());
    renderer_.cut(end);
    writeUpTo(end);
}

void WavSpeaker::writeUpTo(std::int64_t position) {
    std::array<std::int16_t, 4096> block{};
    while (renderer_.cursor() < position) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(block.size(), position - renderer_.cursor()));
        renderer_.render(std::span(block).first(n));
        file_->append(std::span(block).first(n));
    }
}

}  // namespace sound
