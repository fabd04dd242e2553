// The order of the backends.
#include "backend_choice.hpp"

#include <cstdlib>

#include "tone_event_speaker.hpp"

namespace sound {

namespace {

constexpr std::string_view kWavPrefix = "wav:";

}  // namespace

BackendChoice chooseBackend(const SoundEnvironment& environment, const SoundProbes& probes) {
    const std::string_view setting = environment.setting;
    if (setting == "off") return {};
    if (setting.starts_with(kWavPrefix)) {
        const std::string_view path = setting.substr(kWavPrefix.size());
        if (path.empty()) return {};
        return {Backend::wavFile, std::string(path)};
    }
    if (const auto fd = toneEventDescriptor(setting)) return {Backend::toneEvents, {}, *fd};
    if (probes.consoleSpeaker()) return {Backend::consoleSpeaker, {}};
    if (environment.overSsh && setting != "on") return {};
    if (probes.audioDevice()) return {Backend::audioDevice, {}};
    return {};
}

SoundEnvironment soundEnvironmentFromProcess() {
    const char* setting = std::getenv("VIMBA_SOUND");
    const char* ssh = std::getenv("SSH_CONNECTION");
    return {setting ? setting : "", ssh && *ssh};
}

}  // namespace sound
