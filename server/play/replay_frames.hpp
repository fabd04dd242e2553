// A recorded game as the page's replay plays it: for each key the bytes that
// bring a terminal from the screen before it to the screen after it; every
// kKeyframeEvery keys they draw the whole screen instead, so that the page
// can seek without playing from the start.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace server {

inline constexpr std::size_t kKeyframeEvery = 50;

struct ReplayFrames {
    // steps[k]: screen k-1 to screen k; the whole of screen k where k is a
    // multiple of kKeyframeEvery (0 included).
    std::vector<std::string> steps;
};

std::optional<ReplayFrames> replayFrames(std::istream& recording);

}  // namespace server
