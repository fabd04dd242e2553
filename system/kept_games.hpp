// Where games are kept: one recording per game in the user's state folder,
// $XDG_STATE_HOME/vimba (by default ~/.local/state/vimba), named after the
// local time the game started, so that the names sort by start time.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace con {

// The folder, from the environment; throws std::runtime_error when neither
// XDG_STATE_HOME (an absolute path) nor HOME gives one.
std::string gameFolder();

// A name in `folder`, made if need be, for a game starting at `start`
// (local time: "2026-12-25-034512-07.rec"), that nothing stands at yet (not
// even a symbolic link). Throws std::runtime_error with the reason when the
// folder cannot be made.
std::string newGameName(const std::string& folder,
                        std::chrono::system_clock::time_point start = std::chrono::system_clock::now());

// The recordings kept in `folder`, oldest first; none when it cannot be read.
std::vector<std::string> keptGames(const std::string& folder);

}  // namespace con
