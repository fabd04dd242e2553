// The player store in PostgreSQL, on a connection of its own; the game
// store's migrations make its tables, so open that first.
#pragma once

#include <string>

#include "server/storage/player_store.hpp"
#include "server/storage/postgres_connection.hpp"

namespace server {

// Declares the player store a cluster's servers share: accounts, their sessions, the owners of
// games, verdicts on finished games, the ranking and blocked addresses. openSharedStores makes one
// after the game store, with the same conninfo, and hands it out as a PlayerStore, so callers use
// it just as they use the SQLite one. The foreign keys in postgres_schema.cpp set the order of
// calls: an account has to exist before its session, the account and the game before an owner, and
// the game before its verdict.
class PostgresPlayerStore final : public PlayerStore {
public:
    // Throws StorageError.
    explicit PostgresPlayerStore(const std::string& conninfo);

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

private:
    // Held by value, so the connection is opened with the store and lives exactly as long as it
    // does.
    pg::Connection db_;
};

}  // namespace server
