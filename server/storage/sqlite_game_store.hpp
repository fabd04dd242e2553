// The game store in one SQLite file, in WAL mode so that readers never wait
// for the writer; the schema carries its version (user_version) and is
// brought up to date by the migrations in order when the file is opened.
#pragma once

#include <filesystem>
#include <stdexcept>

#include "server/storage/group_commit.hpp"
#include "server/storage/storage.hpp"

struct sqlite3;

namespace server {

struct StorageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file fails PRAGMA quick_check.
struct DamagedDatabase : StorageError {
    using StorageError::StorageError;
};

class SqliteGameStore final : public GameStore {
public:
    // Throws StorageError when the file cannot be opened, is damaged
    // (PRAGMA quick_check), or was written by a newer server (a schema
    // version beyond this one's migrations).
    explicit SqliteGameStore(const std::filesystem::path& file);
    ~SqliteGameStore() override;
    SqliteGameStore(const SqliteGameStore&) = delete;
    SqliteGameStore& operator=(const SqliteGameStore&) = delete;

    static int latestSchemaVersion();
    int schemaVersion();

    void create(const GameRecord& game) override;
    void update(const GameRecord& game) override;
    std::optional<GameRecord> find(const std::string& id) override;
    std::vector<GameRecord> list(GameStatus status, std::size_t limit) override;
    std::vector<std::string> liveToResumable() override;

    // Its commits synced by `commits` from now on, not on the loop; the
    // store outlives it.
    void syncCommitsWith(GroupCommit& commits);

private:
    void execute(const char* sql);
    void check(const std::filesystem::path& file);
    void migrate();

    sqlite3* db_ = nullptr;
};

}  // namespace server
