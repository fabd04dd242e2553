// The real probes behind the backend choice, and the speaker each backend
// gives. A WAV file that cannot be created leaves the run silent, as any
// sound that cannot be made: no message over the picture.
#include "open_speaker.hpp"

#include <exception>

#include "alsa_output.hpp"
#include "audio_device_speaker.hpp"
#include "backend_choice.hpp"
#include "console_speaker.hpp"
#include "tone_event_speaker.hpp"
#include "tone_span.hpp"
#include "wav_speaker.hpp"

namespace sound {

namespace {

std::unique_ptr<Speaker> chosenSpeaker(int terminalFd, const std::function<double()>& clock) {
    std::unique_ptr<PcmOutput> output;
    const SoundProbes probes{
        [terminalFd] { return consoleSpeakerWorks(terminalFd); },
        [&output] {
            output = openAlsaOutput();
            return output != nullptr;
        },
    };
    const BackendChoice choice = chooseBackend(soundEnvironmentFromProcess(), probes);
    switch (choice.backend) {
        case Backend::consoleSpeaker:
            return std::make_unique<ConsoleSpeaker>(consoleSpeakerControl(terminalFd), clock);
        case Backend::audioDevice:
            return std::make_unique<AudioDeviceSpeaker>(std::move(output), clock);
        case Backend::wavFile:
            if (auto file = WavFile::create(choice.wavPath, kSampleRate))
                return std::make_unique<WavSpeaker>(std::move(file), clock());
            break;
        case Backend::toneEvents:
            return std::make_unique<ToneEventSpeaker>(choice.eventDescriptor);
        case Backend::silent:
            break;
    }
    return std::make_unique<SilentSpeaker>();
}

}  // namespace

// A speaker whose thread cannot be started is no speaker either.
std::unique_ptr<Speaker> openSpeaker(int terminalFd, const std::function<double()>& clock) {
    try {
        return chosenSpeaker(terminalFd, clock);
    } catch (const std::exception&) {
        return std::make_unique<SilentSpeaker>();
    }
}

}  // namespace sound
