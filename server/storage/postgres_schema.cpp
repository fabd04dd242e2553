/*
 * Holds the schema as a list of SQL scripts and brings a database up to date by running those it
 * still lacks. The number of the next script to run is kept in the one row of schema_version, and
 * migrate reads and updates it inside one transaction under a lock. sharedKey rests on the
 * server_keys table from the first script, so migrate has to have run on the database before it is
 * called.
 */
#include "server/storage/postgres_schema.hpp"

#include <sodium.h>

#include <array>

namespace server::pg {

namespace {

// Migration N brings the schema from version N to N + 1. Only ever append.
constexpr std::array kMigrations = {
    "CREATE TABLE games ("
    "  id TEXT COLLATE \"C\" PRIMARY KEY,"
    "  token_hash TEXT NOT NULL,"
    "  state TEXT NOT NULL,"
    "  outcome TEXT NOT NULL DEFAULT '',"
    "  name TEXT NOT NULL DEFAULT '',"
    "  race TEXT NOT NULL DEFAULT '',"
    "  profession TEXT NOT NULL DEFAULT '',"
    "  level INTEGER NOT NULL DEFAULT 0,"
    "  turn INTEGER NOT NULL DEFAULT 0,"
    "  points INTEGER NOT NULL DEFAULT 0,"
    "  keys BIGINT NOT NULL DEFAULT 0,"
    "  started BIGINT NOT NULL,"
    "  ended BIGINT NOT NULL DEFAULT 0,"
    "  spectators BOOLEAN NOT NULL DEFAULT TRUE,"
    "  language TEXT NOT NULL DEFAULT 'fi',"
    // The server that last ran the game: a server that starts again makes
    // only its own live games resumable.
    "  node TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX games_by_state ON games (state, started);"
    "CREATE TABLE accounts ("
    "  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    "  name TEXT NOT NULL,"
    "  name_key TEXT NOT NULL UNIQUE,"
    "  password_hash TEXT NOT NULL,"
    "  hidden BOOLEAN NOT NULL DEFAULT FALSE,"
    "  spectators BOOLEAN NOT NULL DEFAULT TRUE,"
    "  created BIGINT NOT NULL);"
    "CREATE TABLE sessions ("
    "  token_hash TEXT PRIMARY KEY,"
    "  account BIGINT NOT NULL REFERENCES accounts (id),"
    "  expires BIGINT NOT NULL);"
    "CREATE TABLE game_owners ("
    "  game TEXT PRIMARY KEY REFERENCES games (id),"
    "  account BIGINT NOT NULL REFERENCES accounts (id),"
    "  board TEXT NOT NULL,"
    "  day BIGINT NOT NULL DEFAULT 0);"
    "CREATE INDEX game_owners_by_account ON game_owners (account, board, day);"
    "CREATE TABLE verdicts ("
    "  game TEXT PRIMARY KEY REFERENCES games (id),"
    "  flagged BOOLEAN NOT NULL,"
    "  reason TEXT NOT NULL,"
    "  outcome TEXT NOT NULL,"
    "  race TEXT NOT NULL,"
    "  profession TEXT NOT NULL,"
    "  level INTEGER NOT NULL,"
    "  points INTEGER NOT NULL,"
    "  turn INTEGER NOT NULL,"
    "  keys BIGINT NOT NULL,"
    "  test_character BOOLEAN NOT NULL DEFAULT FALSE);"
    "CREATE INDEX verdicts_by_rank ON verdicts (flagged, outcome, points);"
    "CREATE TABLE blocked_addresses (address TEXT COLLATE \"C\" PRIMARY KEY);"
    "CREATE TABLE recordings ("
    "  game TEXT PRIMARY KEY,"
    "  body BYTEA NOT NULL);"
    "CREATE TABLE server_keys ("
    "  name TEXT PRIMARY KEY,"
    "  hex TEXT NOT NULL)",
    // The live games' leases and keys (postgres_key_log).
    "CREATE TABLE game_leases ("
    "  game TEXT PRIMARY KEY,"
    "  node TEXT NOT NULL,"
    "  epoch BIGINT NOT NULL,"
    "  expires TIMESTAMPTZ NOT NULL);"
    "CREATE TABLE game_bases ("
    "  game TEXT PRIMARY KEY,"
    "  base BYTEA NOT NULL);"
    "CREATE TABLE game_keys ("
    "  seq BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    "  game TEXT NOT NULL,"
    "  epoch BIGINT NOT NULL,"
    "  keys BYTEA NOT NULL);"
    "CREATE INDEX game_keys_by_game ON game_keys (game, seq)",
};

// Any number of the project's own, the same for every server.
constexpr std::int64_t kMigrationLock = 0x76696d6261;

}  // namespace

// The version equals the number of scripts, so appending one raises it without further change.
// With the two scripts above it is 2.
int latestSchemaVersion() { return static_cast<int>(kMigrations.size()); }

// Runs in one transaction, so the scripts and the new version number are committed together or not
// at all. A database at version 1 gets only kMigrations[1], a new one gets both scripts, and one
// at version 2 gets none.
void migrate(Connection& db) {
    db.transaction([&db] {
        // Comes before everything else, even the creation of schema_version: a second server waits
        // here and then reads the version the first one left. PostgreSQL releases this kind of
        // lock by itself when the transaction ends, by commit or by rollback.
        db.run("SELECT pg_advisory_xact_lock($1)", {integer(kMigrationLock)});
        db.run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const Rows found = db.run("SELECT version FROM schema_version");
        const int version = found.size() > 0 ? static_cast<int>(found.integer(0, 0)) : 0;
        // The UPDATE below has no WHERE and inserts nothing, so a new database needs its one row
        // first.
        if (found.size() == 0) db.run("INSERT INTO schema_version (version) VALUES (0)");
        // Without this check the loop would do nothing for a newer database, and the UPDATE would
        // then set its version back to this server's lower number.
        if (version > latestSchemaVersion())
            throw StorageError("PostgreSQL: schema version " + std::to_string(version) +
                               " is newer than this server's " + std::to_string(latestSchemaVersion()));
        for (int v = version; v < latestSchemaVersion(); ++v) db.script(kMigrations[static_cast<std::size_t>(v)]);
        db.run("UPDATE schema_version SET version = $1", {integer(latestSchemaVersion())});
        return 0;
    });
}

// Each caller makes a random candidate and offers it to the table, but only the first one for a
// name is stored. What is returned is read back from the table, so servers that start together end
// with the same key. A stored key of another length throws, so changing the size for a name
// already in use stops the server from getting its key.
std::string sharedKey(Connection& db, const std::string& name, std::size_t bytes) {
    std::string key(bytes, '\0');
    randombytes_buf(key.data(), key.size());
    // Two hex digits for each byte and one place for the terminating zero that sodium_bin2hex
    // writes: a key of 32 bytes needs 65 characters. The zero is taken off again below, leaving
    // 64.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(key.data()), key.size());
    hex.pop_back();
    // The first server's key stays; the others read it.
    db.run("INSERT INTO server_keys (name, hex) VALUES ($1, $2) ON CONFLICT (name) DO NOTHING",
           {text(name), text(hex)});
    // Wipes the candidate's hex text, since it may be the very key that was stored. sodium_memzero
    // is used because a compiler may drop an ordinary clearing of memory that is not read again.
    sodium_memzero(hex.data(), hex.size());
    // Read back even when this server's own INSERT won, so that both cases take the same path.
    const Rows kept = db.run("SELECT hex FROM server_keys WHERE name = $1", {text(name)});
    std::string stored = kept.size() == 1 ? kept.text(0, 0) : std::string();
    std::size_t decoded = 0;
    // The decoding writes over the random candidate in key. The length is tested first, and a
    // missing row, which leaves stored empty, fails there. With no end pointer given,
    // sodium_hex2bin also fails on a character that is not a hex digit.
    if (stored.size() != bytes * 2 ||
        sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), stored.data(), stored.size(),
                       nullptr, &decoded, nullptr) != 0 ||
        decoded != bytes)
        throw StorageError("PostgreSQL: the shared key " + name + " is not a key of " + std::to_string(bytes) +
                           " bytes");
    sodium_memzero(stored.data(), stored.size());
    return key;
}

}  // namespace server::pg
