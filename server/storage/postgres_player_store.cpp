/*
 * Keeps accounts, sessions, game owners, verdicts and blocked addresses in PostgreSQL, one
 * blocking statement per call except for the daily claim, which needs a transaction. Rows are read
 * by position, so each column list and its reader must change together. Games link the tables: an
 * owner ties a game to an account, a verdict judges it, and ranking() joins these with the games
 * table. Nothing here creates the schema, which has to be in place before the first call.
 */
#include "server/storage/postgres_player_store.hpp"

#include <algorithm>
#include <cstdint>

namespace server {

namespace {

constexpr const char* kAccountColumns = "id, name, password_hash, hidden, spectators";

// Expects id, name, password hash, hidden and spectators in that order; sessionAccount() spells
// out the same list with a table prefix because of its join.
Account readAccount(const pg::Rows& rows, int r) {
    return {rows.integer(r, 0), rows.text(r, 1), rows.text(r, 2), rows.flag(r, 3), rows.flag(r, 4)};
}

std::optional<Account> firstAccount(const pg::Rows& rows) {
    if (rows.size() == 0) return std::nullopt;
    return readAccount(rows, 0);
}

constexpr const char* kVerdictColumns =
    "flagged, reason, outcome, race, profession, level, points, turn, keys, test_character";

// `from` is the column where the verdict starts: 0 when it is read alone, 4 in ranking(), where
// flagged is column 4 and test_character column 13. The name in the figures is not stored with a
// verdict and stays at its default.
Verdict readVerdict(const pg::Rows& rows, int r, int from) {
    Verdict v;
    v.flagged = rows.flag(r, from);
    v.reason = rows.text(r, from + 1);
    v.figures.outcome = rows.text(r, from + 2);
    v.figures.race = rows.text(r, from + 3);
    v.figures.profession = rows.text(r, from + 4);
    v.figures.level = static_cast<int>(rows.integer(r, from + 5));
    v.figures.points = static_cast<int>(rows.integer(r, from + 6));
    v.figures.turn = static_cast<int>(rows.integer(r, from + 7));
    v.figures.keys = static_cast<std::size_t>(rows.integer(r, from + 8));
    v.testCharacter = rows.flag(r, from + 9);
    return v;
}

// Caps the limit at the largest signed 64-bit number, so that the cast cannot produce a negative
// LIMIT, which the server rejects.
pg::Value limitOf(std::size_t limit) {
    return pg::integer(static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)));
}

std::vector<std::string> column(const pg::Rows& rows) {
    std::vector<std::string> out;
    for (int r = 0; r < rows.size(); ++r) out.push_back(rows.text(r, 0));
    return out;
}

// PostgreSQL reads these words as a boolean, and sends booleans back as "t" or "f", which
// Rows::integer() turns into 1 or 0.
pg::Value flag(bool value) { return pg::text(value ? "true" : "false"); }

}  // namespace

PostgresPlayerStore::PostgresPlayerStore(const std::string& conninfo) : db_(conninfo) {}

// The unique name_key decides between two servers creating the same name at once: one gets the id,
// the other no row and so nullopt.
std::optional<Account> PostgresPlayerStore::createAccount(const std::string& name, const std::string& key,
                                                          const std::string& passwordHash, std::int64_t now) {
    const pg::Rows rows = db_.run(
        "INSERT INTO accounts (name, name_key, password_hash, created) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (name_key) DO NOTHING RETURNING id",
        {pg::text(name), pg::text(key), pg::text(passwordHash), pg::integer(now)});
    if (rows.size() == 0) return std::nullopt;
    // The insert sets neither hidden nor spectators, so the false and true here have to agree with
    // the defaults of those columns.
    return Account{rows.integer(0, 0), name, passwordHash, false, true};
}

std::optional<Account> PostgresPlayerStore::accountByKey(const std::string& key) {
    return firstAccount(db_.run(
        ("SELECT " + std::string(kAccountColumns) + " FROM accounts WHERE name_key = $1").c_str(), {pg::text(key)}));
}

std::optional<Account> PostgresPlayerStore::account(std::int64_t id) {
    return firstAccount(
        db_.run(("SELECT " + std::string(kAccountColumns) + " FROM accounts WHERE id = $1").c_str(), {pg::integer(id)}));
}

void PostgresPlayerStore::setHidden(std::int64_t account, bool hidden) {
    db_.run("UPDATE accounts SET hidden = $2 WHERE id = $1", {pg::integer(account), flag(hidden)});
}

void PostgresPlayerStore::setSpectators(std::int64_t account, bool allowed) {
    db_.run("UPDATE accounts SET spectators = $2 WHERE id = $1", {pg::integer(account), flag(allowed)});
}

void PostgresPlayerStore::createSession(const std::string& tokenHash, std::int64_t account, std::int64_t expires) {
    db_.run("INSERT INTO sessions (token_hash, account, expires) VALUES ($1, $2, $3)",
            {pg::text(tokenHash), pg::integer(account), pg::integer(expires)});
}

// A session counts only while its expiry is later than `now`. With an expiry of 100 it works at 99
// and is refused at 100, the same moment from which endExpiredSessions() deletes it.
std::optional<Account> PostgresPlayerStore::sessionAccount(const std::string& tokenHash, std::int64_t now) {
    return firstAccount(db_.run(
        "SELECT a.id, a.name, a.password_hash, a.hidden, a.spectators FROM sessions s JOIN accounts a ON a.id = "
        "s.account WHERE s.token_hash = $1 AND s.expires > $2",
        {pg::text(tokenHash), pg::integer(now)}));
}

void PostgresPlayerStore::endSession(const std::string& tokenHash) {
    db_.run("DELETE FROM sessions WHERE token_hash = $1", {pg::text(tokenHash)});
}

void PostgresPlayerStore::endExpiredSessions(std::int64_t now) {
    db_.run("DELETE FROM sessions WHERE expires <= $1", {pg::integer(now)});
}

// A game has one owner row; setting it again replaces account, board and day together.
void PostgresPlayerStore::setOwner(const std::string& game, const GameOwner& owner) {
    db_.run("INSERT INTO game_owners (game, account, board, day) VALUES ($1, $2, $3, $4) ON CONFLICT (game) DO "
            "UPDATE SET account = EXCLUDED.account, board = EXCLUDED.board, day = EXCLUDED.day",
            {pg::text(game), pg::integer(owner.account), pg::text(owner.board), pg::integer(owner.day)});
}

std::optional<GameOwner> PostgresPlayerStore::owner(const std::string& game) {
    const pg::Rows rows = db_.run("SELECT account, board, day FROM game_owners WHERE game = $1", {pg::text(game)});
    if (rows.size() == 0) return std::nullopt;
    return GameOwner{rows.integer(0, 0), rows.text(0, 1), rows.integer(0, 2)};
}

// Prefers the game of the day asked for, and otherwise takes the latest later one. Asked for day
// 10 with games on 10 and 12, it returns that of 10; with games on 11 and 12 only, that of 12.
// This works because true sorts above false, so DESC puts the exact day first.
std::optional<std::string> PostgresPlayerStore::dailyGame(std::int64_t account, std::int64_t day) {
    const pg::Rows rows = db_.run(
        "SELECT game FROM game_owners WHERE account = $1 AND board = $2 AND day >= $3 "
        "ORDER BY day = $3 DESC, day DESC LIMIT 1",
        {pg::integer(account), pg::text(kDailyBoard), pg::integer(day)});
    if (rows.size() == 0) return std::nullopt;
    return rows.text(0, 0);
}

// Returns true when the game was recorded as the account's daily game, and false when the account
// already has one for that day or a later one. The row always gets the daily board, whatever
// owner.board says.
bool PostgresPlayerStore::claimDailyGame(const std::string& game, const GameOwner& owner) {
    // Two servers may claim for one account at once: the account's lock
    // makes the check and the claim one step across them all.
    return db_.transaction([&] {
        // A statement of its own, so that the insert after it starts once the lock is held and, at
        // PostgreSQL's default isolation, sees a claim committed while this one waited. The lock
        // ends with the transaction.
        db_.run("SELECT pg_advisory_xact_lock($1)", {pg::integer(owner.account)});
        return db_.run("INSERT INTO game_owners (game, account, board, day) SELECT $1, $2, $3, $4 WHERE NOT EXISTS "
                       "(SELECT 1 FROM game_owners WHERE account = $2 AND board = $3 AND day >= $4)",
                       {pg::text(game), pg::integer(owner.account), pg::text(kDailyBoard), pg::integer(owner.day)})
                   .changed() > 0;
    });
}

// The order comes from the games table, so an owner row whose game is not there is left out.
std::vector<std::string> PostgresPlayerStore::gamesOf(std::int64_t account, std::size_t limit) {
    return column(db_.run(
        "SELECT o.game FROM game_owners o JOIN games g ON g.id = o.game WHERE o.account = $1 "
        "ORDER BY g.started DESC, g.id LIMIT $2",
        {pg::integer(account), limitOf(limit)}));
}

// Finished games with an owner and no verdict yet: the left join leaves v.game null where no
// verdict exists. Outcomes 'none' and 'ended' are passed over. There is no ordering, so with a
// limit the choice among waiting games is the server's.
std::vector<std::string> PostgresPlayerStore::unverified(std::size_t limit) {
    return column(db_.run(
        "SELECT g.id FROM games g JOIN game_owners o ON o.game = g.id LEFT JOIN verdicts v ON v.game = g.id "
        "WHERE g.state = 'finished' AND g.outcome NOT IN ('none', 'ended') AND v.game IS NULL LIMIT $1",
        {limitOf(limit)}));
}

// A second verdict for the same game replaces every field of the first, so judging a game again
// leaves no mix of old and new.
void PostgresPlayerStore::saveVerdict(const std::string& game, const Verdict& v) {
    db_.run(("INSERT INTO verdicts (game, " + std::string(kVerdictColumns) +
             ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) ON CONFLICT (game) DO UPDATE SET "
             "flagged = EXCLUDED.flagged, reason = EXCLUDED.reason, outcome = EXCLUDED.outcome, race = EXCLUDED.race, "
             "profession = EXCLUDED.profession, level = EXCLUDED.level, points = EXCLUDED.points, "
             "turn = EXCLUDED.turn, keys = EXCLUDED.keys, test_character = EXCLUDED.test_character")
                .c_str(),
            {pg::text(game), flag(v.flagged), pg::text(v.reason), pg::text(v.figures.outcome), pg::text(v.figures.race),
             pg::text(v.figures.profession), pg::integer(v.figures.level), pg::integer(v.figures.points),
             pg::integer(v.figures.turn), pg::integer(static_cast<std::int64_t>(v.figures.keys)),
             flag(v.testCharacter)});
}

std::optional<Verdict> PostgresPlayerStore::verdict(const std::string& game) {
    const pg::Rows rows =
        db_.run(("SELECT " + std::string(kVerdictColumns) + " FROM verdicts WHERE game = $1").c_str(), {pg::text(game)});
    if (rows.size() == 0) return std::nullopt;
    return readVerdict(rows, 0, 0);
}

// Once the verdicts are gone, unverified() returns those games again if they still meet its
// conditions, and the ranking stays empty until new verdicts are saved.
void PostgresPlayerStore::forgetVerdicts() { db_.run("DELETE FROM verdicts"); }

// Lists the games that count for a board, leaving out flagged verdicts, test characters and hidden
// accounts. Victories come before all else, so one with 100 points stands above a lost game with
// 5000. After that more points, a higher level, fewer turns and an earlier end decide, and the id
// settles what is still equal. Race, profession and figures come from the verdict, not from the
// game's own record.
std::vector<HallEntry> PostgresPlayerStore::ranking(const HallQuery& q) {
    // Empty filters match every row: the query's text is the same for all.
    const pg::Rows rows = db_.run(
        "SELECT g.id, a.name, g.ended, o.day, v.flagged, v.reason, v.outcome, v.race, v.profession, "
        "v.level, v.points, v.turn, v.keys, v.test_character "
        "FROM verdicts v JOIN games g ON g.id = v.game JOIN game_owners o ON o.game = v.game "
        "JOIN accounts a ON a.id = o.account "
        "WHERE NOT v.flagged AND NOT v.test_character AND NOT a.hidden AND o.board = $1 "
        "AND ($2::text = '' OR v.race = $2) AND ($3::text = '' OR v.profession = $3) "
        "AND (NOT $4::boolean OR o.day = $5) "
        "ORDER BY v.outcome = 'victory' DESC, v.points DESC, v.level DESC, v.turn ASC, g.ended ASC, g.id LIMIT $6",
        {pg::text(q.board), pg::text(q.race), pg::text(q.profession), flag(q.day.has_value()),
         pg::integer(q.day.value_or(0)), limitOf(q.limit)});
    std::vector<HallEntry> out;
    for (int r = 0; r < rows.size(); ++r)
        out.push_back({rows.text(r, 0), rows.text(r, 1), readVerdict(rows, r, 4), rows.integer(r, 2), rows.integer(r, 3)});
    return out;
}

// Both directions may be repeated: blocking a blocked address inserts nothing, and unblocking one
// that is not listed deletes nothing.
void PostgresPlayerStore::blockAddress(const std::string& address, bool blocked) {
    if (blocked)
        db_.run("INSERT INTO blocked_addresses (address) VALUES ($1) ON CONFLICT DO NOTHING", {pg::text(address)});
    else
        db_.run("DELETE FROM blocked_addresses WHERE address = $1", {pg::text(address)});
}

std::vector<std::string> PostgresPlayerStore::blockedAddresses() {
    return column(db_.run("SELECT address FROM blocked_addresses ORDER BY address"));
}

}  // namespace server
