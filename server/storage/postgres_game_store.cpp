/*
 * Maps GameRecord to rows of the games table and back. The column list, values() and readRecord()
 * share one fixed order, so a field added to one has to be added to the others and to the numbered
 * parameters in create() and update(). The constructor migrates the schema before any other method
 * can run. Writes also store node_, which liveToResumable() later uses to pick out this server's
 * games.
 */
#include "server/storage/postgres_game_store.hpp"

#include "server/storage/postgres_schema.hpp"

namespace server {

namespace {

// Fifteen columns, numbered 0 to 14 by readRecord(). The node is left out because no record
// carries it; create() adds it as the sixteenth.
constexpr const char* kColumns =
    "id, token_hash, state, outcome, name, race, profession, level, turn, points, keys, started, ended, spectators, "
    "language";

// Element n here is parameter $n+1 in both writes: the id at index 0 is $1, the language at 14 is
// $15 and the node at 15 is $16.
std::vector<pg::Value> values(const GameRecord& g, const std::string& node) {
    return {pg::text(g.id),
            pg::text(g.tokenHash),
            pg::text(statusName(g.status)),
            pg::text(g.figures.outcome),
            pg::text(g.figures.name),
            pg::text(g.figures.race),
            pg::text(g.figures.profession),
            pg::integer(g.figures.level),
            pg::integer(g.figures.turn),
            pg::integer(g.figures.points),
            pg::integer(static_cast<std::int64_t>(g.figures.keys)),
            pg::integer(g.started),
            pg::integer(g.ended),
            pg::integer(g.spectators ? 1 : 0),
            pg::text(g.language),
            pg::text(node)};
}

GameRecord readRecord(const pg::Rows& rows, int r) {
    GameRecord g;
    g.id = rows.text(r, 0);
    g.tokenHash = rows.text(r, 1);
    // A state this program does not know is read as resumable instead of failing the whole read.
    g.status = statusFromName(rows.text(r, 2)).value_or(GameStatus::resumable);
    g.figures.outcome = rows.text(r, 3);
    g.figures.name = rows.text(r, 4);
    g.figures.race = rows.text(r, 5);
    g.figures.profession = rows.text(r, 6);
    g.figures.level = static_cast<int>(rows.integer(r, 7));
    g.figures.turn = static_cast<int>(rows.integer(r, 8));
    g.figures.points = static_cast<int>(rows.integer(r, 9));
    g.figures.keys = static_cast<std::size_t>(rows.integer(r, 10));
    g.started = rows.integer(r, 11);
    g.ended = rows.integer(r, 12);
    g.spectators = rows.flag(r, 13);
    g.language = rows.text(r, 14);
    return g;
}

std::vector<GameRecord> readRecords(const pg::Rows& rows) {
    std::vector<GameRecord> out;
    for (int r = 0; r < rows.size(); ++r) out.push_back(readRecord(rows, r));
    return out;
}

}  // namespace

PostgresGameStore::PostgresGameStore(const std::string& conninfo, std::string node)
    : db_(conninfo), node_(std::move(node)) {
    pg::migrate(db_);
}

// Plain insert with no conflict clause, so an id that breaks a unique key throws StorageError.
void PostgresGameStore::create(const GameRecord& game) {
    db_.run(("INSERT INTO games (" + std::string(kColumns) +
             ", node) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16)")
                .c_str(),
            values(game, node_));
}

// Overwrites every column but the id, the node included, so the last server to write a game
// becomes its node. An unknown id changes no row and raises no error.
void PostgresGameStore::update(const GameRecord& game) {
    db_.run("UPDATE games SET token_hash = $2, state = $3, outcome = $4, name = $5, race = $6, profession = $7, "
            "level = $8, turn = $9, points = $10, keys = $11, started = $12, ended = $13, spectators = $14, "
            "language = $15, node = $16 WHERE id = $1",
            values(game, node_));
}

std::optional<GameRecord> PostgresGameStore::find(const std::string& id) {
    const pg::Rows rows =
        db_.run(("SELECT " + std::string(kColumns) + " FROM games WHERE id = $1").c_str(), {pg::text(id)});
    if (rows.size() == 0) return std::nullopt;
    return readRecord(rows, 0);
}

// Newest first, with the id settling equal start times so that the order is stable. The limit is
// capped before the cast, since a larger size_t would turn negative and PostgreSQL refuses a
// negative LIMIT.
std::vector<GameRecord> PostgresGameStore::list(GameStatus status, std::size_t limit) {
    return readRecords(db_.run(
        ("SELECT " + std::string(kColumns) + " FROM games WHERE state = $1 ORDER BY started DESC, id LIMIT $2").c_str(),
        {pg::text(statusName(status)), pg::integer(static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)))}));
}

// Changes the states and returns the ids in one statement, so the list holds exactly the games
// that were changed. A second call finds none unless some went live again in between.
std::vector<std::string> PostgresGameStore::liveToResumable() {
    const pg::Rows rows = db_.run(
        "UPDATE games SET state = 'resumable' WHERE state = 'live' AND node = $1 RETURNING id", {pg::text(node_)});
    std::vector<std::string> ids;
    for (int r = 0; r < rows.size(); ++r) ids.push_back(rows.text(r, 0));
    return ids;
}

}  // namespace server
