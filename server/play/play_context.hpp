// What the play side shares, owned by main: the settings, the game and
// recording stores, the live games and the event loop they run in. A game's
// end is raised as `gameEnded`, which main wires to whoever needs to know
// (the players' hall of fame); the play side knows nothing of them.
#pragma once

#include <boost/asio/io_context.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "server/server_settings.hpp"
#include "server/storage/storage.hpp"

namespace server {

class LiveGame;

// Called once a game's process has ended and its record is stored.
using GameEnded = std::function<void(const GameRecord& record)>;

struct PlayContext {
    ServerSettings settings;
    GameStore& games;
    RecordingStore& recordings;
    boost::asio::io_context& io;
    std::map<std::string, std::shared_ptr<LiveGame>> live;
    bool stopping = false;
    GameEnded gameEnded;
};

}  // namespace server
