// The game store in the data folder's SQLite file (sqlite_schema.hpp holds
// its tables), on a connection of its own.
#pragma once

#include <filesystem>

#include "server/storage/group_commit.hpp"
#include "server/storage/sqlite_database.hpp"
#include "server/storage/storage.hpp"
#include "server/storage/storage_error.hpp"

namespace server {

class SqliteGameStore final : public GameStore {
public:
    // Throws StorageError (sql::Database).
    explicit SqliteGameStore(const std::filesystem::path& file);

    void create(const GameRecord& game) override;
    void update(const GameRecord& game) override;
    std::optional<GameRecord> find(const std::string& id) override;
    std::vector<GameRecord> list(GameStatus status, std::size_t limit) override;
    std::vector<std::string> liveToResumable() override;

    // Its commits synced by `commits` from now on, not on the loop; the
    // store outlives it.
    void syncCommitsWith(GroupCommit& commits);

private:
    sql::Database db_;
};

}  // namespace server
