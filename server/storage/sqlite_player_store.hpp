// The player store in the data folder's SQLite file (sqlite_schema.hpp holds
// its tables), on a connection of its own: it opens with or without the game
// store.
#pragma once

#include <filesystem>

#include "server/storage/group_commit.hpp"
#include "server/storage/player_store.hpp"
#include "server/storage/sqlite_database.hpp"

namespace server {

class SqlitePlayerStore final : public PlayerStore {
public:
    // Throws StorageError (sql::Database).
    explicit SqlitePlayerStore(const std::filesystem::path& file);

    std::optional<Account> createAccount(const std::string& name, const std::string& key,
                                         const std::string& passwordHash, std::int64_t now) override;
    std::optional<Account> accountByKey(const std::string& key) override;
    std::optional<Account> account(std::int64_t id) override;
    void setHidden(std::int64_t account, bool hidden) override;
    void setSpectators(std::int64_t account, bool allowed) override;
    void createSession(const std::string& tokenHash, std::int64_t account, std::int64_t expires) override;
    std::optional<Account> sessionAccount(const std::string& tokenHash, std::int64_t now) override;
    void endSession(const std::string& tokenHash) override;
    void endExpiredSessions(std::int64_t now) override;
    void setOwner(const std::string& game, const GameOwner& owner) override;
    std::optional<GameOwner> owner(const std::string& game) override;
    std::optional<std::string> dailyGame(std::int64_t account, std::int64_t day) override;
    bool claimDailyGame(const std::string& game, const GameOwner& owner) override;
    std::vector<std::string> gamesOf(std::int64_t account, std::size_t limit) override;
    std::vector<std::string> unverified(std::size_t limit) override;
    void saveVerdict(const std::string& game, const Verdict& verdict) override;
    std::optional<Verdict> verdict(const std::string& game) override;
    void forgetVerdicts() override;
    std::vector<HallEntry> ranking(const HallQuery& query) override;
    void blockAddress(const std::string& address, bool blocked) override;
    std::vector<std::string> blockedAddresses() override;

    // Its commits synced by `commits` from now on, not on the loop; the
    // store outlives it.
    void syncCommitsWith(GroupCommit& commits);

private:
    sql::Database db_;
};

}  // namespace server
