// Every statement with outside values binds them as parameters; no SQL is
// ever built from a value.
#include "server/storage/sqlite_game_store.hpp"
#include "server/storage/wal_check.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <memory>

namespace server {

namespace {

// Migration N brings the schema from version N to N + 1. Only ever append.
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

constexpr const char* kColumns =
    "id, token_hash, state, outcome, name, race, profession, level, turn, points, keys, started, ended, spectators, "
    "language";

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Statement prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        throw StorageError(std::string("database: ") + sqlite3_errmsg(db));
    return Statement(s);
}

void bindText(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void bindRecord(sqlite3_stmt* s, const GameRecord& g) {
    bindText(s, 1, g.id);
    bindText(s, 2, g.tokenHash);
    bindText(s, 3, std::string(statusName(g.status)));
    bindText(s, 4, g.figures.outcome);
    bindText(s, 5, g.figures.name);
    bindText(s, 6, g.figures.race);
    bindText(s, 7, g.figures.profession);
    sqlite3_bind_int(s, 8, g.figures.level);
    sqlite3_bind_int(s, 9, g.figures.turn);
    sqlite3_bind_int(s, 10, g.figures.points);
    sqlite3_bind_int64(s, 11, static_cast<sqlite3_int64>(g.figures.keys));
    sqlite3_bind_int64(s, 12, g.started);
    sqlite3_bind_int64(s, 13, g.ended);
    sqlite3_bind_int(s, 14, g.spectators ? 1 : 0);
    bindText(s, 15, g.language);
}

std::string columnText(sqlite3_stmt* s, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

GameRecord readRecord(sqlite3_stmt* s) {
    GameRecord g;
    g.id = columnText(s, 0);
    g.tokenHash = columnText(s, 1);
    g.status = statusFromName(columnText(s, 2)).value_or(GameStatus::resumable);
    g.figures.outcome = columnText(s, 3);
    g.figures.name = columnText(s, 4);
    g.figures.race = columnText(s, 5);
    g.figures.profession = columnText(s, 6);
    g.figures.level = sqlite3_column_int(s, 7);
    g.figures.turn = sqlite3_column_int(s, 8);
    g.figures.points = sqlite3_column_int(s, 9);
    g.figures.keys = static_cast<std::size_t>(sqlite3_column_int64(s, 10));
    g.started = sqlite3_column_int64(s, 11);
    g.ended = sqlite3_column_int64(s, 12);
    g.spectators = sqlite3_column_int(s, 13) != 0;
    g.language = columnText(s, 14);
    return g;
}

void runToEnd(sqlite3* db, sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) throw StorageError(std::string("database: ") + sqlite3_errmsg(db));
}

}  // namespace

std::string_view statusName(GameStatus status) {
    switch (status) {
        case GameStatus::live: return "live";
        case GameStatus::resumable: return "resumable";
        case GameStatus::finished: return "finished";
    }
    return "resumable";
}

std::optional<GameStatus> statusFromName(std::string_view name) {
    for (GameStatus s : {GameStatus::live, GameStatus::resumable, GameStatus::finished})
        if (statusName(s) == name) return s;
    return std::nullopt;
}

SqliteGameStore::SqliteGameStore(const std::filesystem::path& file) {
    // Before SQLite reads the log and drops what it cannot take.
    if (const auto damage = walDamage(file))
        throw DamagedDatabase(file.string() + "-wal: the database is damaged (its log: " + *damage +
                              "); vimba-server --rebuild puts it aside and makes a new one from the recordings");
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StorageError(file.string() + ": " + why);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        check(file);
        execute("PRAGMA journal_mode=WAL");
        // Every transaction reaches the disk before the server goes on, or
        // (syncCommitsWith) the kernel's cache and the disk soon after: a
        // killed server loses no game it said it had.
        execute("PRAGMA synchronous=FULL");
        migrate();
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteGameStore::~SqliteGameStore() { sqlite3_close(db_); }

void SqliteGameStore::syncCommitsWith(GroupCommit& commits) { commits.attach(db_); }

int SqliteGameStore::latestSchemaVersion() { return static_cast<int>(kMigrations.size()); }

int SqliteGameStore::schemaVersion() {
    const Statement s = prepare(db_, "PRAGMA user_version");
    return sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : 0;
}

void SqliteGameStore::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string why = message ? message : "failed";
        sqlite3_free(message);
        throw StorageError("database: " + why);
    }
}

void SqliteGameStore::check(const std::filesystem::path& file) {
    // A damaged file is refused, not read as if it were empty or shorter.
    std::string first;
    try {
        const Statement s = prepare(db_, "PRAGMA quick_check(1)");
        const int rc = sqlite3_step(s.get());
        if (rc == SQLITE_ROW) first = columnText(s.get(), 0);
        else first = sqlite3_errmsg(db_);
    } catch (const StorageError& e) {
        first = e.what();
    }
    if (first == "ok") return;
    std::replace(first.begin(), first.end(), '\n', ' ');
    throw DamagedDatabase(file.string() + ": the database is damaged (" + first +
                          "); vimba-server --rebuild puts it aside and makes a new one from the recordings");
}

void SqliteGameStore::migrate() {
    execute("BEGIN IMMEDIATE");
    try {
        const int version = schemaVersion();
        if (version > latestSchemaVersion())
            throw StorageError("database: schema version " + std::to_string(version) +
                               " is newer than this server's " + std::to_string(latestSchemaVersion()));
        for (int v = version; v < latestSchemaVersion(); ++v) execute(kMigrations[static_cast<std::size_t>(v)]);
        execute(("PRAGMA user_version=" + std::to_string(latestSchemaVersion())).c_str());
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteGameStore::create(const GameRecord& game) {
    const Statement s = prepare(db_, std::string("INSERT INTO games (") + kColumns +
                                         ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
    bindRecord(s.get(), game);
    runToEnd(db_, s.get());
}

void SqliteGameStore::update(const GameRecord& game) {
    const Statement s = prepare(db_,
                                "UPDATE games SET token_hash = ?2, state = ?3, outcome = ?4, name = ?5, race = ?6, "
                                "profession = ?7, level = ?8, turn = ?9, points = ?10, keys = ?11, started = ?12, "
                                "ended = ?13, spectators = ?14, language = ?15 WHERE id = ?1");
    bindRecord(s.get(), game);
    runToEnd(db_, s.get());
}

std::optional<GameRecord> SqliteGameStore::find(const std::string& id) {
    const Statement s = prepare(db_, std::string("SELECT ") + kColumns + " FROM games WHERE id = ?1");
    bindText(s.get(), 1, id);
    if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
    return readRecord(s.get());
}

std::vector<GameRecord> SqliteGameStore::list(GameStatus status, std::size_t limit) {
    const Statement s = prepare(db_, std::string("SELECT ") + kColumns +
                                         " FROM games WHERE state = ?1 ORDER BY started DESC, id LIMIT ?2");
    bindText(s.get(), 1, std::string(statusName(status)));
    sqlite3_bind_int64(s.get(), 2, static_cast<sqlite3_int64>(limit));
    std::vector<GameRecord> out;
    while (sqlite3_step(s.get()) == SQLITE_ROW) out.push_back(readRecord(s.get()));
    return out;
}

std::vector<std::string> SqliteGameStore::liveToResumable() {
    std::vector<std::string> ids;
    for (const GameRecord& g : list(GameStatus::live, static_cast<std::size_t>(-1) >> 1)) ids.push_back(g.id);
    execute("UPDATE games SET state = 'resumable' WHERE state = 'live'");
    return ids;
}

}  // namespace server
