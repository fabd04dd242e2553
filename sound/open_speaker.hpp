// The speaker of a run on a terminal, chosen once at start.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "speaker.hpp"

namespace sound {

// `terminalFd` is the terminal the program draws on; `clock` the monotonic
// clock the terminal keeps its tones' times on; `origin` the time on it the
// run began, where a WAV file starts; `ringBell` rings the terminal's bell.
// Nothing here waits. When the WAV file asked for cannot be written, the run
// is silent and `problem` says why ("PATH: reason"); every other backend
// that fails is silence without a word.
std::unique_ptr<Speaker> openSpeaker(int terminalFd, const std::function<double()>& clock, double origin,
                                     const std::function<void()>& ringBell, std::string& problem);

// Whether the setting sends the run's sound to a WAV file, which holds the
// silences too. Nothing is probed or opened.
bool soundGoesToAFile();

}  // namespace sound
