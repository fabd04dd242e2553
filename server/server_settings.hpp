// The running server's settings, from its command line and what main finds
// at start; every side reads them, none changes them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/limits.hpp"
#include "server/play/game_process.hpp"

namespace server {

struct ServerSettings {
    std::filesystem::path vimba;         // the game program
    std::filesystem::path web;           // the page's files
    std::vector<std::string> origins;    // page origins allowed besides the server's own
    std::string gameClock;               // empty: each game seeds from the time it starts
    Limits limits;
    std::optional<RunAs> runAs;
    bool resumeSupported = false;        // the vimba knows --resume
    std::filesystem::path data;          // the data folder
};

}  // namespace server
