// The speaker of a run on a terminal, chosen once at start.
#pragma once

#include <functional>
#include <memory>

#include "speaker.hpp"

namespace sound {

// `terminalFd` is the terminal the program draws on; `clock` the monotonic
// clock the terminal keeps its tones' times on; `ringBell` rings the
// terminal's bell.
std::unique_ptr<Speaker> openSpeaker(int terminalFd, const std::function<double()>& clock,
                                     const std::function<void()>& ringBell);

}  // namespace sound
