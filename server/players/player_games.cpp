/*
 * Opens, continues and ends games for accounts, and decides what others may see of them. Ownership
 * is looked up in the player store by game id. A new game is first opened, then tied to its
 * account, then given the account's spectator setting. The visibility checks treat a game without
 * an owner as open, and a daily game as closed to others until its UTC day is over.
 */
#include "server/players/player_games.hpp"

#include <ctime>

#include "console/recording.hpp"
#include "server/players/daily_game.hpp"

namespace server {

namespace {

// A game of the free board counts as of a day long over.
bool dayIsOver(const GameOwner& owner, std::int64_t now) {
    // A daily game of day 20000 stays closed while now is below 20001 * 86400 = 1728086400, and
    // opens at that second.
    return owner.board != kDailyBoard || owner.day < dayNumber(static_cast<std::time_t>(now));
}

// A player who keeps spectators away has that in every game of theirs.
void applySpectatorSetting(PlayerStore& players, const Account& account, LiveGame& game) {
    // The account is read again by id, so the setting in force now counts, not the one in the
    // caller's copy. This only turns spectators off; it does not turn them back on.
    const std::optional<Account> now = players.account(account.id);
    if (now && !now->spectators) game.setSpectatorsAllowed(false);
}

}  // namespace

void applyOwnersSpectators(PlayerStore& players, LiveGame& game) {
    // Only the id in this Account matters, since applySpectatorSetting loads the rest.
    if (const std::optional<GameOwner> owner = players.owner(game.id()))
        applySpectatorSetting(players, Account{owner->account, {}, {}, false, true}, game);
}

std::variant<NewGame, Refusal> openAccountGame(PlayContext& play, PlayerServices& services, const Account& account,
                                               const std::string& board, std::int64_t now, const std::string& address,
                                               const std::string& language) {
    PlayerStore& players = services.store;
    GameOwner owner{account.id, kFreeBoard, 0};
    // Stays empty for the free board; only the daily board sets it.
    std::string clock;
    if (board == kDailyBoard) {
        owner.board = kDailyBoard;
        owner.day = dayNumber(static_cast<std::time_t>(now));
        if (const std::optional<std::string> today = players.dailyGame(account.id, owner.day)) {
            // Continuing is tried first. Only when that is refused is the record read, to tell a
            // finished game from other causes of refusal.
            auto continued = openAccountOwnGame(play, players, account, *today);
            if (const auto* game = std::get_if<std::shared_ptr<LiveGame>>(&continued)) return NewGame{*game, {}};
            const std::optional<GameRecord> record = play.games.find(*today);
            if (record && record->status == GameStatus::finished)
                return Refusal{"you have played today's daily game; a new one comes at midnight (UTC)"};
            // continued can only hold a Refusal here, as the other alternative has returned above.
            return std::get<Refusal>(continued);
        }
        clock = con::recording::clockText(dailyClock(services.dailyKey, owner.day));
    } else if (board != kFreeBoard) {
        return Refusal{"no such board"};
    }
    // The game must be opened before it can be claimed, because ownership is stored under its id.
    // A failure between here and the claim therefore has to kill a game that is already live.
    auto opened = openNewGame(play, clock, Starter{address, account.id}, language);
    if (const auto* created = std::get_if<NewGame>(&opened)) {
        // A game that cannot be the account's does not go on without it.
        try {
            bool owned = true;
            if (owner.board == kDailyBoard)
                owned = players.claimDailyGame(created->game->id(), owner);
            else
                players.setOwner(created->game->id(), owner);
            // The claim can fail although the lookup above found no game, for instance when
            // another request of the same account claimed the day in between. The game just opened
            // is then killed, which keeps the account to one run a day.
            if (!owned) {
                created->game->kill();
                return Refusal{"you have played today's daily game; a new one comes at midnight (UTC)"};
            }
        } catch (...) {
            created->game->kill();
            throw;
        }
        applySpectatorSetting(players, account, *created->game);
    }
    return opened;
}

std::variant<std::shared_ptr<LiveGame>, Refusal> openAccountOwnGame(PlayContext& play, PlayerStore& players,
                                                                    const Account& account, const std::string& id,
                                                                    const std::string& address) {
    const std::optional<GameOwner> owner = players.owner(id);
    // An unknown id and another player's game get the same answer, so it does not tell which ids
    // exist.
    if (!owner || owner->account != account.id) return Refusal{"no such game of yours"};
    auto opened = continueGame(play, id, Starter{address, account.id});
    if (const auto* game = std::get_if<std::shared_ptr<LiveGame>>(&opened)) applySpectatorSetting(players, account, **game);
    return opened;
}

std::optional<Refusal> endAccountRun(PlayContext& play, PlayerStore& players, const Account& account,
                                     const std::string& id) {
    const std::optional<GameOwner> owner = players.owner(id);
    // Ownership has to be settled here, since endOwnRun is given no account to check.
    if (!owner || owner->account != account.id) return Refusal{"no such game of yours"};
    return endOwnRun(play, id);
}

bool describeOwner(PlayerStore& players, const std::string& game, nlohmann::json& entry) {
    const std::optional<GameOwner> owner = players.owner(game);
    // A game without an owner is listed with nothing added. entry is written only after the last
    // refusal, so false leaves it unchanged.
    if (!owner) return true;
    if (!dayIsOver(*owner, static_cast<std::int64_t>(std::time(nullptr)))) return false;
    const std::optional<Account> account = players.account(owner->account);
    // An owner whose account is not found is treated like a hidden one.
    if (!account || account->hidden) return false;
    entry["player"] = account->name;
    entry["board"] = owner->board;
    // Whether a stranger may replay it: the page offers no replay it would refuse.
    entry["public"] = recordingVisible(players, game, std::nullopt, static_cast<std::int64_t>(std::time(nullptr)));
    return true;
}

bool recordingVisible(PlayerStore& players, const std::string& game, const std::optional<Account>& viewer,
                      std::int64_t now) {
    const std::optional<GameOwner> owner = players.owner(game);
    if (!owner) return true;
    if (viewer && viewer->id == owner->account) return true;
    return dayIsOver(*owner, now);
}

// Takes no viewer, so unlike recordingVisible it makes no exception for the game's own player.
bool watchable(PlayerStore& players, const std::string& game, std::int64_t now) {
    const std::optional<GameOwner> owner = players.owner(game);
    return !owner || dayIsOver(*owner, now);
}

}  // namespace server
