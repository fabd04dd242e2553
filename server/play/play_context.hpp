// What the play side shares, owned by main: the settings, the game and
// recording stores, the live games, the event loop they run in and the
// thread their processes are started from. A game's end is raised as
// `gameEnded`, which main wires to whoever needs to know (the players' hall
// of fame); the play side knows nothing of them.
#pragma once

#include <sys/types.h>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/replay.hpp"
#include "server/server_settings.hpp"
#include "server/storage/storage.hpp"
#include "server/storage/key_log.hpp"
#include "server/storage/storage_health.hpp"

namespace server {

class LiveGame;

// A game whose process has ended, its record stored: the recording as it
// was read once, and the one replay of it that gave the record its figures.
struct GameEnd {
    const GameRecord& record;
    const std::optional<std::string>& recording;
    const std::optional<game::ReplayResult>& replay;
};
using GameEnded = std::function<void(const GameEnd& end)>;

struct PlayContext {
    ServerSettings settings;
    GameStore& games;
    RecordingStore& recordings;
    boost::asio::io_context& io;
    std::map<std::string, std::shared_ptr<LiveGame>> live;
    bool stopping = false;
    GameEnded gameEnded;
    boost::asio::any_io_executor pool{};  // main's worker pool: hashes and replays
    StorageHealth storage{};  // what a failed write left, and the recordings without a game
    // What every game's terminal is read into, one game at a time, and
    // handed on at once: one buffer for the loop, not one for each game.
    std::array<char, 16384> terminalReads{};
    // The thread games' processes are started from, so that the loop never
    // waits for one; it lives as long as the games (they hang up when it ends).
    boost::asio::any_io_executor launcher{};
    // Games' processes reaped before the loop heard their process ids:
    // their wait statuses, by process id.
    std::map<pid_t, int> unclaimedExits{};
    KeyLog* keyLog = nullptr;  // where servers share the store: the keys and leases of live games
};

}  // namespace server
