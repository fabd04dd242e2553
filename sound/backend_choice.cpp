// The order of the backends.
#include "backend_choice.hpp"

#include <charconv>

namespace sound {

namespace {

constexpr std::string_view kWavPrefix = "wav:";
constexpr std::string_view kToneEventPrefix = "fd:";

}  // namespace

// The whole rest must be a number: "fd:7" gives 7, but "fd:7x" stops before the end, "fd:" has no
// digits and "fd:2" is too low, so these give nothing.
std::optional<int> toneEventDescriptor(std::string_view setting) {
    if (!setting.starts_with(kToneEventPrefix)) return std::nullopt;
    const std::string_view digits = setting.substr(kToneEventPrefix.size());
    int fd = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (ec != std::errc{} || end != digits.data() + digits.size() || digits.empty() || fd < 3) return std::nullopt;
    return fd;
}

BackendChoice chooseBackend(const SoundEnvironment& environment, const SoundProbes& probes) {
    const std::string_view setting = environment.setting;
    if (setting == "off") return {};
    if (setting == "bell") return {Backend::terminalBell, {}};
    if (setting.starts_with(kWavPrefix)) {
        const std::string_view path = setting.substr(kWavPrefix.size());
        // "wav:" without a path is silent and doesn't fall through to the probes.
        if (path.empty()) return {};
        return {Backend::wavFile, std::string(path)};
    }
    // A malformed "fd:" setting is not an error; it goes on to the probes as an unknown setting
    // does.
    if (const auto fd = toneEventDescriptor(setting)) return {Backend::toneEvents, {}, *fd};
    if (probes.consoleSpeaker()) return {Backend::consoleSpeaker, {}};
    // Tested after the console's speaker, which SSH doesn't rule out, and before the audio probe,
    // so that no device is opened in vain.
    if (environment.overSsh && setting != "on") return {};
    if (probes.audioDevice()) return {Backend::audioDevice, {}};
    return {};
}

}  // namespace sound
