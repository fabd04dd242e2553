// What every part of a running server shares, owned by main.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/play/game_process.hpp"
#include "server/limits.hpp"
#include "server/storage/storage.hpp"

namespace server {

class LiveGame;
struct PlayerServices;

struct ServerSettings {
    std::filesystem::path vimba;         // the game program
    std::filesystem::path web;           // the page's files
    std::vector<std::string> origins;    // page origins allowed besides the server's own
    std::string gameClock;               // empty: each game seeds from the time it starts
    Limits limits;
    std::optional<RunAs> runAs;
    bool resumeSupported = false;        // the vimba knows --resume
};

// The event loop is the last member: destroyed first, it destroys the
// handlers it still holds while everything they refer to is alive.
struct ServerContext {
    ServerSettings settings;
    GameStore& games;
    RecordingStore& recordings;
    ConnectionCounter connections;
    std::map<std::string, std::shared_ptr<LiveGame>> live;
    bool stopping = false;
    PlayerServices* players = nullptr;  // accounts, boards, moderation
    boost::asio::any_io_executor pool{};  // main's worker pool: hashes and replays
    boost::asio::io_context io{};
};

}  // namespace server
