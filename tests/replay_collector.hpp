// Replays a recording in memory and keeps the screen after each key, for the
// replay and golden tests.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/replay_terminal.hpp"
#include "console/snapshot.hpp"
#include "game/replay.hpp"

struct ScreenCollector : con::ReplayControls {
    std::vector<std::string> screens;  // [n]: after n keys
    void beforeKey(std::size_t index, const con::Screen& shown) override { keep(index - 1, shown); }
    void atEnd(std::size_t keys, const con::Screen& shown) override { keep(keys, shown); }
    void keep(std::size_t n, const con::Screen& shown) {
        if (screens.size() != n) throw std::logic_error("screens out of order");
        screens.push_back(con::snapshot(shown));
    }
};

// The game replayed from `recording`: the screen after each key.
inline std::vector<std::string> replayScreens(const std::string& recording) {
    std::istringstream in(recording);
    const con::recording::Recording read = con::recording::readRecording(in);
    ScreenCollector collector;
    game::replayInMemory(read, collector);
    return collector.screens;
}
