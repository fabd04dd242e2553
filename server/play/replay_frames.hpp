// A recorded game as the page's replay plays it: for each key the bytes that
// bring a terminal from the screen before it to the screen after it; every
// kKeyframeEvery keys they draw the whole screen instead, so that the page
// can seek without playing from the start. A request gets at most
// kFramesPerPage of them, so that neither its answer nor the memory for it
// grows with the game.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

inline constexpr std::size_t kKeyframeEvery = 50;
inline constexpr std::size_t kFramesPerPage = 500;

struct ReplayFrames {
    std::size_t from = 0;   // the index of steps[0]
    std::size_t total = 0;  // the steps of the whole replay
    // steps[i] is step from + i: screen k-1 to screen k; the whole of
    // screen k where k is a multiple of kKeyframeEvery (0 included).
    std::vector<std::string> steps;
};

// Steps `from` to `from + count - 1` (as many as there are); nothing when
// the text is no readable recording.
std::optional<ReplayFrames> replayFrames(std::string_view recording, std::size_t from, std::size_t count);

}  // namespace server
