// Which speaker a run gets, decided once at start from the environment and
// from probes of what the machine offers. Pure, so every case is testable.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sound {

enum class Backend { silent, consoleSpeaker, audioDevice, wavFile, terminalBell, toneEvents };

struct SoundEnvironment {
    std::string setting;     // VIMBA_SOUND, empty when unset
    bool overSsh = false;    // SSH_CONNECTION is set
};

// Each probe is asked at most once, and only when its answer matters: the
// audio probe opens the device.
struct SoundProbes {
    std::function<bool()> consoleSpeaker;
    std::function<bool()> audioDevice;
};

struct BackendChoice {
    Backend backend = Backend::silent;
    std::string wavPath;  // for Backend::wavFile
    int eventDescriptor = -1;  // for Backend::toneEvents
    friend bool operator==(const BackendChoice&, const BackendChoice&) = default;
};

// "off": silent. "wav:PATH": the file. "bell": the terminal's bell. "fd:N": tone
// events on descriptor N (tone_event_speaker). "on": the console's speaker, else the
// audio device, else silent. "auto", unset or anything else: the same, but
// over SSH no audio device (it would sound on the far machine).
BackendChoice chooseBackend(const SoundEnvironment& environment, const SoundProbes& probes);

// N of "fd:N", a descriptor number from 3 on (0 to 2 are the terminal's).
std::optional<int> toneEventDescriptor(std::string_view setting);

}  // namespace sound
