/*
 * Opens, continues, ends and reaps games, working on the shared play context: its map of live
 * games by id and its stored records. A request looks in the live map first and falls back to the
 * record; what has to start a process passes the limit check before LiveGame::start. When the
 * context has a key log, the game's lease is acquired before the process starts and handed to the
 * game afterwards. Expected failures come back as a Refusal, which the caller must tell apart from
 * a game.
 */
#include "server/play/game_directory.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <ctime>
#include <system_error>

#include "server/play/kept_keys.hpp"
#include "server/secrets.hpp"
#include "server/storage/storage_error.hpp"

namespace server {

namespace {

// Why a new game process may not start for `starter`, if it may not.
std::optional<Refusal> startRefused(const PlayContext& ctx, const Starter& starter) {
    const Limits& limits = ctx.settings.limits;
    if (ctx.stopping) return Refusal{"the server is stopping"};
    if (ctx.live.size() >= limits.maxGames) return Refusal{"all games are taken; try again later"};
    // Counted afresh from the live map at each start, so no counter has to be kept in step when a
    // game ends. An empty address or account 0 means unknown and matches nothing: such starters
    // are not lumped together as one. With a limit of 2 per account, two live games give 2 >= 2
    // and the third is refused.
    std::size_t fromAddress = 0, ofAccount = 0;
    for (const auto& [id, game] : ctx.live) {
        if (!starter.address.empty() && game->starter().address == starter.address) ++fromAddress;
        if (starter.account != 0 && game->starter().account == starter.account) ++ofAccount;
    }
    // A starter at both limits is told of the account's, since this test comes first.
    if (ofAccount >= limits.maxGamesPerAccount)
        return Refusal{"your account has all the live games it may have; go back to one, or wait until one ends"};
    if (fromAddress >= limits.maxGamesPerAddress)
        return Refusal{"this address has all the live games it may have; go back to one, or wait until one ends"};
    return std::nullopt;
}

}  // namespace

// The record is stored before the process starts, so each failure after that point has a record
// behind it. The plain token leaves only in the returned NewGame; the record holds just its hash,
// so a token that is lost cannot be read back from there.
std::variant<NewGame, Refusal> openNewGame(PlayContext& ctx, const std::string& clock, const Starter& starter,
                                           const std::string& language) {
    if (auto refused = startRefused(ctx, starter)) return *refused;
    GameRecord record;
    record.id = newGameId();
    const std::string token = newToken();
    record.tokenHash = tokenHash(token);
    record.started = static_cast<std::int64_t>(std::time(nullptr));
    record.language = language;
    ctx.games.create(record);
    std::optional<std::int64_t> epoch;
    // Without a key log `epoch` stays empty and no lease is handed over below.
    if (ctx.keyLog && !(epoch = ctx.keyLog->acquire(record.id))) return Refusal{"the game could not be started"};
    try {
        const auto game = LiveGame::start(ctx, record, false, clock);
        game->setStarter(starter);
        if (epoch) game->holdLease(*epoch);
        return NewGame{game, token};
    } catch (const std::system_error& e) {
        // The record exists already, so the failed start is written into it as finished;
        // continueGame then answers that the game has ended instead of trying to resume a run that
        // never began.
        record.status = GameStatus::finished;
        record.figures.outcome = "none";
        ctx.games.update(record);
        return Refusal{std::string("the game could not be started: ") + e.what()};
    }
}

// A live game is checked against its own record, any other against the stored one. An unknown id
// and a wrong token get the same refusal, so the answer does not tell which ids exist.
std::variant<std::shared_ptr<LiveGame>, Refusal> openOwnGame(PlayContext& ctx, const std::string& id,
                                                             const std::string& token, const Starter& starter) {
    const Refusal notYours{"no such game of yours"};
    if (const auto live = findLiveGame(ctx, id)) {
        if (!tokenMatches(token, live->record().tokenHash)) return notYours;
        return live;
    }
    const std::optional<GameRecord> record = ctx.games.find(id);
    if (!record || !tokenMatches(token, record->tokenHash)) return notYours;
    return continueGame(ctx, id, starter);
}

// Does not check ownership: the caller must have done so, as openOwnGame does with the token. A
// live game is returned before the limits are looked at, so a player at the limit can still come
// back to it.
std::variant<std::shared_ptr<LiveGame>, Refusal> continueGame(PlayContext& ctx, const std::string& id,
                                                              const Starter& starter) {
    if (const auto live = findLiveGame(ctx, id)) return live;
    const std::optional<GameRecord> record = ctx.games.find(id);
    if (!record) return Refusal{"no such game of yours"};
    if (record->status == GameStatus::finished) return Refusal{"the game has ended"};
    if (!ctx.settings.resumeSupported) return Refusal{"this server's vimba cannot continue a game"};
    if (auto refused = startRefused(ctx, starter)) return *refused;
    std::optional<std::int64_t> epoch;
    std::shared_ptr<LiveGame> game;
    try {
        // Where servers share the store, the game is this server's only
        // once it holds the lease; it goes on from its kept keys, which
        // hold every key its last server let through.
        if (ctx.keyLog) {
            epoch = ctx.keyLog->acquire(id);
            if (!epoch) return Refusal{"the game goes on on another server", true};
            // The kept keys go into the recording store before the start below, which resumes the
            // game; a game without kept keys goes on with the recording that is there.
            if (const std::optional<KeptKeys> kept = ctx.keyLog->kept(id)) ctx.recordings.keep(id, recordingOf(*kept));
        }
        game = LiveGame::start(ctx, *record, true);
    } catch (const std::system_error& e) {
        return Refusal{std::string("the game could not be continued: ") + e.what()};
    } catch (const StorageError& e) {
        // Its keys or its recording are elsewhere and could not be fetched.
        storageFailed(ctx.storage, e.what());
        return Refusal{kCannotStore};
    }
    // The game counts from now on against whoever continued it, which may be another address than
    // the one that first opened it.
    game->setStarter(starter);
    if (epoch) game->holdLease(*epoch);
    try {
        // The game's own record is written, not the copy read above, which dates from before the
        // start.
        ctx.games.update(game->record());
    } catch (const StorageError& e) {
        // It plays on; the database still says resumable, which a restart
        // would make it anyway.
        storageFailed(ctx.storage, e.what());
    }
    return game;
}

// Hands out a shared pointer, so the caller's game stays alive even if it leaves the map
// meanwhile.
std::shared_ptr<LiveGame> findLiveGame(PlayContext& ctx, const std::string& id) {
    const auto it = ctx.live.find(id);
    return it == ctx.live.end() ? nullptr : it->second;
}

// The ids are copied, so a caller may end games while walking the list without upsetting an
// iteration over the map.
std::vector<std::string> liveGameIds(const PlayContext& ctx) {
    std::vector<std::string> ids;
    ids.reserve(ctx.live.size());
    for (const auto& [id, game] : ctx.live) ids.push_back(id);
    return ids;
}

// True says that the game was found and told to terminate, not that its process is gone: the exit
// is collected in reapGames.
bool endLiveGame(PlayContext& ctx, const std::string& id) {
    const auto game = findLiveGame(ctx, id);
    if (game) game->terminate();
    return game != nullptr;
}

void allowSpectators(PlayContext& ctx, const std::string& id, bool allowed) {
    if (const auto game = findLiveGame(ctx, id)) game->setSpectatorsAllowed(allowed);
}

// For a live game the record is not touched here, as the game itself carries out the end.
// Otherwise there is no process to wait for and the stored record is changed and written at once.
std::optional<Refusal> endOwnRun(PlayContext& ctx, const std::string& id) {
    if (const auto live = findLiveGame(ctx, id)) {
        live->endRun();
        return std::nullopt;
    }
    std::optional<GameRecord> record = ctx.games.find(id);
    if (!record) return Refusal{"no such game of yours"};
    if (record->status == GameStatus::finished) return Refusal{"the game has ended"};
    endedByChoice(*record);
    ctx.games.update(*record);
    return std::nullopt;
}

// The live game's record is preferred to the stored one for the token check. Once the token
// matches, endOwnRun looks the game up again and does the work.
std::optional<Refusal> endRunByToken(PlayContext& ctx, const std::string& id, const std::string& token) {
    const auto live = findLiveGame(ctx, id);
    const std::optional<GameRecord> record = live ? live->record() : ctx.games.find(id);
    if (!record || !tokenMatches(token, record->tokenHash)) return Refusal{"no such game of yours"};
    return endOwnRun(ctx, id);
}

void recoverGames(PlayContext& ctx) {
    for (const std::string& id : ctx.games.liveToResumable()) {
        std::optional<GameRecord> record = ctx.games.find(id);
        if (!record) continue;
        // A run found finished gets the time of this recovery as its end, not the moment it really
        // ended. The record is written back whether or not figures could be applied.
        if (applyFigures(ctx.recordings, *record) && record->status == GameStatus::finished)
            record->ended = static_cast<std::int64_t>(std::time(nullptr));
        ctx.games.update(*record);
    }
}

void reapGames(PlayContext& ctx) {
    int status = 0;
    // One SIGCHLD can stand for several exits, so the loop goes on until waitpid gives 0 (the rest
    // still run) or -1 (no children left). Three games ended together are all reaped in one call.
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
        // The map is keyed by game id, so a process id has to be searched for.
        const auto game = std::find_if(ctx.live.begin(), ctx.live.end(),
                                       [pid](const auto& entry) { return entry.second->pid() == pid; });
        // exited() may remove the game from the map: the game is held here.
        if (game != ctx.live.end())
            std::shared_ptr<LiveGame>(game->second)->exited(status);
        else
            ctx.unclaimedExits[pid] = status;
    }
}

}  // namespace server
