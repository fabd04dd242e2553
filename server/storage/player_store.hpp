// What the server keeps about players: accounts (the name and its Argon2id
// string), sessions (only the hash of each token), which account owns which
// game and on which board, the hall of fame's replay verdicts, and what the
// administrator hid or blocked. An interface, as the game store is, so that
// a shared database can take its place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/storage.hpp"

namespace server {

struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string passwordHash;  // the Argon2id string
    bool hidden = false;       // left out of the lobby and the boards
    bool spectators = true;    // others may watch the player's games
};

inline constexpr const char* kFreeBoard = "free";
inline constexpr const char* kDailyBoard = "daily";
// Runs played in a browser with no server and sent afterwards.
inline constexpr const char* kOfflineBoard = "offline";

struct GameOwner {
    std::int64_t account = 0;
    std::string board;  // kFreeBoard, kDailyBoard or kOfflineBoard
    std::int64_t day = 0;  // the daily game's day number; 0 on the free board
};

// What the server's own replay of a finished game's recording showed.
struct Verdict {
    bool flagged = false;
    std::string reason;   // why it is flagged
    bool testCharacter = false;  // played under the game's name for trying it out: ranked nowhere
    GameFigures figures;  // the replay's; the name is the account's, not kept here
};

struct HallQuery {
    std::string board = kFreeBoard;
    std::string race;        // empty: every race
    std::string profession;  // empty: every profession
    std::optional<std::int64_t> day;
    std::size_t limit = 100;
};

struct HallEntry {
    std::string game;
    std::string player;
    Verdict verdict;
    std::int64_t ended = 0;
    std::int64_t day = 0;
};

class PlayerStore {
public:
    virtual ~PlayerStore() = default;
    // Nothing when the name's key is taken already.
    virtual std::optional<Account> createAccount(const std::string& name, const std::string& key,
                                                 const std::string& passwordHash, std::int64_t now) = 0;
    virtual std::optional<Account> accountByKey(const std::string& key) = 0;
    virtual std::optional<Account> account(std::int64_t id) = 0;
    virtual void setHidden(std::int64_t account, bool hidden) = 0;
    virtual void setSpectators(std::int64_t account, bool allowed) = 0;

    virtual void createSession(const std::string& tokenHash, std::int64_t account, std::int64_t expires) = 0;
    virtual std::optional<Account> sessionAccount(const std::string& tokenHash, std::int64_t now) = 0;
    virtual void endSession(const std::string& tokenHash) = 0;
    virtual void endExpiredSessions(std::int64_t now) = 0;

    virtual void setOwner(const std::string& game, const GameOwner& owner) = 0;
    virtual std::optional<GameOwner> owner(const std::string& game) = 0;
    // The account's game on the daily board of `day`, or else of the latest
    // later day, if it has one: after the clock went back, the day that
    // seems new is not.
    virtual std::optional<std::string> dailyGame(std::int64_t account, std::int64_t day) = 0;
    // Owns `game` on the daily board of `owner.day`, unless the account has a
    // daily game of that day or a later one already; false then.
    virtual bool claimDailyGame(const std::string& game, const GameOwner& owner) = 0;
    // The account's games, newest first.
    virtual std::vector<std::string> gamesOf(std::int64_t account, std::size_t limit) = 0;

    // Finished games of accounts that have no verdict yet.
    virtual std::vector<std::string> unverified(std::size_t limit) = 0;
    virtual void saveVerdict(const std::string& game, const Verdict& verdict) = 0;
    virtual std::optional<Verdict> verdict(const std::string& game) = 0;
    virtual void forgetVerdicts() = 0;
    // Ranked games, best first: victories, then points, level, fewer turns,
    // the earlier end. Flagged games, test characters and hidden players are
    // left out.
    virtual std::vector<HallEntry> ranking(const HallQuery& query) = 0;

    virtual void blockAddress(const std::string& address, bool blocked) = 0;
    virtual std::vector<std::string> blockedAddresses() = 0;
};

}  // namespace server
