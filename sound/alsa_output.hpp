// The machine's audio through the ALSA library (which also reaches the
// sound servers through their ALSA plugins), loaded at run time, so the
// programs run where it is absent and build without its headers.
#pragma once

#include <memory>

#include "pcm_output.hpp"

namespace sound {

// The default playback device opened for mono 16-bit samples at 48 kHz, or
// nullptr when the library or a device is missing. The library's own error
// messages are kept off the terminal.
std::unique_ptr<PcmOutput> openAlsaOutput();

}  // namespace sound
