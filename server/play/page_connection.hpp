// A page that shows a game: its player's or a spectator's connection. The
// game hands it what it must show; the connection queues it (send_queue) and
// never makes the game wait.
#pragma once

#include <string>

#include "server/play/send_queue.hpp"

namespace server {

class TerminalModel;

class PageConnection {
public:
    virtual ~PageConnection() = default;
    // The game's bytes, the same piece for every page; `model` already
    // holds them, for a fresh picture when this connection was too far
    // behind.
    virtual void stream(const SharedBytes& piece, const TerminalModel& model) = 0;
    virtual void event(std::string json, bool droppable) = 0;
    // The game no longer sends to this connection (it ended, or the page was
    // replaced or turned away).
    virtual void leaveGame() = 0;
    // The game goes on on another server: the page is to come again, and
    // be sent there.
    virtual void goElsewhere() = 0;
};

}  // namespace server
