// The games of accounts: a new game on the free board or the day's daily
// game (one run per account and day, from the day's clock: until it ends in
// death or victory, or its player ends it, asking for it again continues
// it), a player's own game continued or ended from any browser, and who may
// see a daily game or its recording (its player at once, everyone once its
// day is over).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>

#include "server/play/game_directory.hpp"
#include "server/play/play_context.hpp"
#include "server/players/player_services.hpp"
#include "server/storage/player_store.hpp"

namespace server {

// `services`: the store, and the daily game's key for its clock; `address`:
// where the request came from, for the cap on live games per address.
std::variant<NewGame, Refusal> openAccountGame(PlayContext& play, PlayerServices& services, const Account& account,
                                               const std::string& board, std::int64_t now,
                                               const std::string& address = {}, const std::string& language = "fi");
std::variant<std::shared_ptr<LiveGame>, Refusal> openAccountOwnGame(PlayContext& play, PlayerStore& players,
                                                                    const Account& account, const std::string& id,
                                                                    const std::string& address = {});
std::optional<Refusal> endAccountRun(PlayContext& play, PlayerStore& players, const Account& account,
                                     const std::string& id);
// A game continued in any way (its token too) keeps its owner's spectators
// away when the owner's account says so.
void applyOwnersSpectators(PlayerStore& players, LiveGame& game);
// Adds the game's player (the account's name) and board to a lobby entry;
// false when the administrator hid the player, or it is a daily game of a
// day not over yet.
bool describeOwner(PlayerStore& players, const std::string& game, nlohmann::json& entry);
bool recordingVisible(PlayerStore& players, const std::string& game, const std::optional<Account>& viewer,
                      std::int64_t now);
// Others may watch the live game: no daily game before its day is over.
bool watchable(PlayerStore& players, const std::string& game, std::int64_t now);

}  // namespace server
