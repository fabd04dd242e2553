// Migration N brings the schema from version N to N + 1; a file of any
// version opens, and the tables are the same whichever store opens it first.
#include "server/storage/sqlite_schema.hpp"

#include <array>
#include <string>

#include "server/storage/sqlite_statement.hpp"

namespace server::sql {

namespace {

// Only ever append: a released migration is never changed.
constexpr std::array kMigrations = {
    "CREATE TABLE games ("
    "  id TEXT PRIMARY KEY,"
    "  token_hash TEXT NOT NULL,"
    "  state TEXT NOT NULL,"
    "  outcome TEXT NOT NULL DEFAULT '',"
    "  name TEXT NOT NULL DEFAULT '',"
    "  race TEXT NOT NULL DEFAULT '',"
    "  profession TEXT NOT NULL DEFAULT '',"
    "  level INTEGER NOT NULL DEFAULT 0,"
    "  turn INTEGER NOT NULL DEFAULT 0,"
    "  points INTEGER NOT NULL DEFAULT 0,"
    "  keys INTEGER NOT NULL DEFAULT 0,"
    "  started INTEGER NOT NULL,"
    "  ended INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX games_by_state ON games (state, started)",
    // Players (sqlite_player_store): accounts, sessions, games' owners and
    // boards, the replay verdicts, blocked addresses.
    "CREATE TABLE accounts ("
    "  id INTEGER PRIMARY KEY,"
    "  name TEXT NOT NULL,"
    "  name_key TEXT NOT NULL UNIQUE,"
    "  password_hash TEXT NOT NULL,"
    "  hidden INTEGER NOT NULL DEFAULT 0,"
    "  created INTEGER NOT NULL);"
    "CREATE TABLE sessions ("
    "  token_hash TEXT PRIMARY KEY,"
    "  account INTEGER NOT NULL REFERENCES accounts (id),"
    "  expires INTEGER NOT NULL);"
    "CREATE TABLE game_owners ("
    "  game TEXT PRIMARY KEY REFERENCES games (id),"
    "  account INTEGER NOT NULL REFERENCES accounts (id),"
    "  board TEXT NOT NULL,"
    "  day INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX game_owners_by_account ON game_owners (account, board, day);"
    "CREATE TABLE verdicts ("
    "  game TEXT PRIMARY KEY REFERENCES games (id),"
    "  flagged INTEGER NOT NULL,"
    "  reason TEXT NOT NULL,"
    "  outcome TEXT NOT NULL,"
    "  race TEXT NOT NULL,"
    "  profession TEXT NOT NULL,"
    "  level INTEGER NOT NULL,"
    "  points INTEGER NOT NULL,"
    "  turn INTEGER NOT NULL,"
    "  keys INTEGER NOT NULL);"
    "CREATE INDEX verdicts_by_rank ON verdicts (flagged, outcome, points);"
    "CREATE TABLE blocked_addresses (address TEXT PRIMARY KEY)",
    "ALTER TABLE accounts ADD COLUMN spectators INTEGER NOT NULL DEFAULT 1",
    // The verdicts are made again at start, now with the test character marked.
    "ALTER TABLE verdicts ADD COLUMN test_character INTEGER NOT NULL DEFAULT 0;"
    "DELETE FROM verdicts",
    // A game's own "no watching" outlives its process.
    "ALTER TABLE games ADD COLUMN spectators INTEGER NOT NULL DEFAULT 1",
    "ALTER TABLE games ADD COLUMN language TEXT NOT NULL DEFAULT 'fi'",
};

}  // namespace

int latestSchemaVersion() { return static_cast<int>(kMigrations.size()); }

int schemaVersion(sqlite3* db) {
    Statement s(db, "PRAGMA user_version");
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

void bringSchemaUpToDate(sqlite3* db) {
    // IMMEDIATE: of two connections opening the file at once, the second
    // waits and then finds the schema up to date.
    execute(db, "BEGIN IMMEDIATE");
    try {
        const int version = schemaVersion(db);
        if (version > latestSchemaVersion())
            throw StorageError("database: schema version " + std::to_string(version) +
                               " is newer than this server's " + std::to_string(latestSchemaVersion()));
        for (int v = version; v < latestSchemaVersion(); ++v) execute(db, kMigrations[static_cast<std::size_t>(v)]);
        execute(db, ("PRAGMA user_version=" + std::to_string(latestSchemaVersion())).c_str());
        execute(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace server::sql
