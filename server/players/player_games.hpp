// The games of accounts: a new game on the free board or the day's daily
// game (one per account and day, from the day's clock), a player's own game
// continued from any browser, and who may see a daily game's recording
// (its player at once, everyone once its day is over).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>

#include "server/play/game_directory.hpp"
#include "server/storage/player_store.hpp"
#include "server/server_context.hpp"

namespace server {

std::variant<NewGame, Refusal> openAccountGame(ServerContext& ctx, const Account& account, const std::string& board,
                                               std::int64_t now);
std::variant<std::shared_ptr<LiveGame>, Refusal> openAccountOwnGame(ServerContext& ctx, const Account& account,
                                                                    const std::string& id);
// Adds the game's player (the account's name) and board to a lobby entry;
// false when the administrator hid the player.
bool describeOwner(ServerContext& ctx, const std::string& game, nlohmann::json& entry);
bool recordingVisible(PlayerStore& players, const std::string& game, const std::optional<Account>& viewer,
                      std::int64_t now);

}  // namespace server
