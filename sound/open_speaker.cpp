// The real probes behind the backend choice, and the speaker each backend
// gives. A WAV file that cannot be created leaves the run silent, as any
// sound that cannot be made; its reason is kept for after the picture.
#include "open_speaker.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "alsa_output.hpp"
#include "audio_device_speaker.hpp"
#include "backend_choice.hpp"
#include "bell_speaker.hpp"
#include "console_speaker.hpp"
#include "tone_event_speaker.hpp"
#include "tone_span.hpp"
#include "wav_speaker.hpp"

namespace sound {

namespace {

// An unset `VIMBA_SOUND` becomes an empty string, since a null pointer can't make a `std::string`.
// An `SSH_CONNECTION` that is set but empty doesn't count as SSH.
SoundEnvironment soundEnvironmentFromProcess() {
    const char* setting = std::getenv("VIMBA_SOUND");
    const char* ssh = std::getenv("SSH_CONNECTION");
    return {setting ? setting : "", ssh && *ssh};
}

std::unique_ptr<Speaker> chosenSpeaker(int terminalFd, const std::function<double()>& clock, double origin,
                                       const std::function<void()>& ringBell, std::string& problem) {
    // Declared outside the probe so that the device the probe opens outlives it and is the very
    // one handed to the speaker; it isn't opened a second time. If another backend is chosen it
    // stays null.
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
            // `output` can't be null here, because this backend is chosen only after the audio
            // probe returned true.
            return std::make_unique<AudioDeviceSpeaker>(std::move(output), clock);
        case Backend::wavFile: {
            int error = 0;
            if (auto file = WavFile::create(choice.wavPath, kSampleRate, &error))
                return std::make_unique<WavSpeaker>(std::move(file), origin);
            // `ENXIO` gets its own words because opening a FIFO for writing without blocking fails
            // with it when nobody reads, and the system's text for it wouldn't tell the user that.
            problem = choice.wavPath + ": " +
                      (error == ENXIO ? std::string("a FIFO without a reader") : std::strerror(error));
            // Leaves the switch for the silent speaker below, with `problem` filled in.
            break;
        }
        case Backend::terminalBell:
            return std::make_unique<BellSpeaker>(ringBell);
        case Backend::toneEvents:
            return std::make_unique<ToneEventSpeaker>(choice.eventDescriptor);
        case Backend::silent:
            break;
    }
    return std::make_unique<SilentSpeaker>();
}

}  // namespace

// Both probes answer no, which can't change the result: a WAV path is settled from the setting
// before either would be asked. It tells what was asked for, not whether the file can be created.
bool soundGoesToAFile() {
    const SoundProbes none{[] { return false; }, [] { return false; }};
    return chooseBackend(soundEnvironmentFromProcess(), none).backend == Backend::wavFile;
}

// A speaker whose thread cannot be started is no speaker either.
std::unique_ptr<Speaker> openSpeaker(int terminalFd, const std::function<double()>& clock, double origin,
                                     const std::function<void()>& ringBell, std::string& problem) {
    try {
        return chosenSpeaker(terminalFd, clock, origin, ringBell, problem);
    } catch (const std::exception&) {
        // `std::thread` throws `std::system_error` when no thread can be started; `problem` isn't
        // set for it.
        return std::make_unique<SilentSpeaker>();
    }
}

}  // namespace sound
