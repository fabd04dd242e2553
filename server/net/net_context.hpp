// What the network side reaches, owned by main: the play side (its games
// and settings), the players' side, the connections open per address and in
// all, and the rate of requests per address.
#pragma once

#include "server/limits.hpp"
#include "server/play/play_context.hpp"
#include "server/players/player_services.hpp"

namespace server {

struct NetContext {
    PlayContext& play;
    PlayerServices& players;
    ConnectionCounter connections;
    RequestRate requests{Limits{}.requestsPerSecond, Limits{}.requestBurst};
};

}  // namespace server
