// Every statement with outside values binds them as parameters; no SQL is
// ever built from a value.
#include "server/storage/sqlite_game_store.hpp"

#include "server/storage/sqlite_statement.hpp"

namespace server {

namespace {

// bindRecord and readRecord rely on this order. Parameters count from 1 and result columns from 0,
// so keys is parameter 11 but column 10. A new column has to be added here, in both functions and
// in the SQL of create and update.
constexpr const char* kColumns =
    "id, token_hash, state, outcome, name, race, profession, level, turn, points, keys, started, ended, spectators, "
    "language";

// Serves both INSERT and UPDATE, which number their parameters alike; the id is ?1 in each, as a
// value in one and as the key in the other.
void bindRecord(sql::Statement& s, const GameRecord& g) {
    s.bind(1, g.id).bind(2, g.tokenHash).bind(3, std::string(statusName(g.status)));
    s.bind(4, g.figures.outcome).bind(5, g.figures.name).bind(6, g.figures.race).bind(7, g.figures.profession);
    s.bind(8, g.figures.level).bind(9, g.figures.turn).bind(10, g.figures.points);
    s.bind(11, static_cast<std::int64_t>(g.figures.keys)).bind(12, g.started).bind(13, g.ended);
    s.bind(14, g.spectators ? 1 : 0).bind(15, g.language);
}

GameRecord readRecord(const sql::Statement& s) {
    GameRecord g;
    g.id = s.text(0);
    g.tokenHash = s.text(1);
    // A state text that names no known status is read as resumable, so the row still yields a
    // record.
    g.status = statusFromName(s.text(2)).value_or(GameStatus::resumable);
    g.figures.outcome = s.text(3);
    g.figures.name = s.text(4);
    g.figures.race = s.text(5);
    g.figures.profession = s.text(6);
    g.figures.level = static_cast<int>(s.integer(7));
    g.figures.turn = static_cast<int>(s.integer(8));
    g.figures.points = static_cast<int>(s.integer(9));
    g.figures.keys = static_cast<std::size_t>(s.integer(10));
    g.started = s.integer(11);
    g.ended = s.integer(12);
    g.spectators = s.integer(13) != 0;
    g.language = s.text(14);
    return g;
}

}  // namespace

SqliteGameStore::SqliteGameStore(const std::filesystem::path& file) : db_(file) {}

// Passes on the raw handle; db_ still owns it and closes it when the store goes.
void SqliteGameStore::syncCommitsWith(GroupCommit& commits) { commits.attach(db_.get()); }

void SqliteGameStore::create(const GameRecord& game) {
    sql::Statement s(db_.get(), std::string("INSERT INTO games (") + kColumns +
                                    ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
    bindRecord(s, game);
    s.run();
}

// Writes every column from the record, so the caller has to pass a complete one, usually changed
// from what find returned. An id without a row changes nothing and is not reported.
void SqliteGameStore::update(const GameRecord& game) {
    sql::Statement s(db_.get(),
                     "UPDATE games SET token_hash = ?2, state = ?3, outcome = ?4, name = ?5, race = ?6, "
                     "profession = ?7, level = ?8, turn = ?9, points = ?10, keys = ?11, started = ?12, "
                     "ended = ?13, spectators = ?14, language = ?15 WHERE id = ?1");
    bindRecord(s, game);
    s.run();
}

std::optional<GameRecord> SqliteGameStore::find(const std::string& id) {
    sql::Statement s(db_.get(), std::string("SELECT ") + kColumns + " FROM games WHERE id = ?1");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return readRecord(s);
}

// Newest first; the id decides between games started at the same moment, so the order stays the
// same from call to call.
std::vector<GameRecord> SqliteGameStore::list(GameStatus status, std::size_t limit) {
    sql::Statement s(db_.get(), std::string("SELECT ") + kColumns +
                                    " FROM games WHERE state = ?1 ORDER BY started DESC, id LIMIT ?2");
    s.bind(1, std::string(statusName(status))).bind(2, static_cast<std::int64_t>(limit));
    std::vector<GameRecord> out;
    while (s.step()) out.push_back(readRecord(s));
    return out;
}

// Returns the ids of the games it turns from live to resumable. Called while games are running, it
// would mark those as well.
std::vector<std::string> SqliteGameStore::liveToResumable() {
    std::vector<std::string> ids;
    // The ids are collected before the UPDATE, since afterwards nothing tells these rows from
    // games that were resumable already. The limit is half the range of size_t, 2^63 - 1 where
    // that has 64 bits, so that it stays positive when list casts it to a signed integer.
    for (const GameRecord& g : list(GameStatus::live, static_cast<std::size_t>(-1) >> 1)) ids.push_back(g.id);
    db_.execute("UPDATE games SET state = 'resumable' WHERE state = 'live'");
    return ids;
}

}  // namespace server
