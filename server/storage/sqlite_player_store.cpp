/*
 * Keeps players' data in the SQLite file that also holds the games: accounts, login sessions, who
 * owns which game, verdicts and blocked addresses. Each method runs a single statement of its own,
 * and a lookup without a row gives nullopt. The tables meet in the queries: a session leads to its
 * account, an owner row ties a game to an account and a board, and a verdict takes its game off
 * the list that unverified gives and may put it into the ranking.
 */
#include "server/storage/sqlite_player_store.hpp"

#include "server/storage/sqlite_statement.hpp"

namespace server {

namespace {

// The order readAccount expects. sessionAccount writes the same list out with a table prefix, so a
// change here has to be made there too.
constexpr const char* kAccountColumns = "id, name, password_hash, hidden, spectators";

Account readAccount(const sql::Statement& s) {
    return {s.integer(0), s.text(1), s.text(2), s.integer(3) != 0, s.integer(4) != 0};
}

// Points come before turn here, the other way round than in the game store's columns. readVerdict,
// saveVerdict and the query in ranking all follow this order.
constexpr const char* kVerdictColumns =
    "flagged, reason, outcome, race, profession, level, points, turn, keys, test_character";

// `from` is the column where the verdict starts: 0 when it is read alone, 4 in ranking, where the
// id, name, end and day come first. The figures' name is not filled in, as no verdict column holds
// it.
Verdict readVerdict(const sql::Statement& s, int from) {
    Verdict v;
    v.flagged = s.integer(from) != 0;
    v.reason = s.text(from + 1);
    v.figures.outcome = s.text(from + 2);
    v.figures.race = s.text(from + 3);
    v.figures.profession = s.text(from + 4);
    v.figures.level = static_cast<int>(s.integer(from + 5));
    v.figures.points = static_cast<int>(s.integer(from + 6));
    v.figures.turn = static_cast<int>(s.integer(from + 7));
    v.figures.keys = static_cast<std::size_t>(s.integer(from + 8));
    v.testCharacter = s.integer(from + 9) != 0;
    return v;
}

}  // namespace

SqlitePlayerStore::SqlitePlayerStore(const std::filesystem::path& file) : db_(file) {}

void SqlitePlayerStore::syncCommitsWith(GroupCommit& commits) { commits.attach(db_.get()); }

// Gives nullopt when the key is taken. The conflict clause lets the INSERT itself decide that, so
// no earlier lookup is needed and two equal keys cannot both get in.
std::optional<Account> SqlitePlayerStore::createAccount(const std::string& name, const std::string& key,
                                                        const std::string& passwordHash, std::int64_t now) {
    sql::Statement s(db_.get(),
                     "INSERT INTO accounts (name, name_key, password_hash, created) VALUES (?1, ?2, ?3, ?4) "
                     "ON CONFLICT (name_key) DO NOTHING");
    s.bind(1, name).bind(2, key).bind(3, passwordHash).bind(4, now).run();
    // Has to come before the row id is used: after an INSERT that did nothing,
    // sqlite3_last_insert_rowid still gives the id of an earlier one.
    if (s.changes() == 0) return std::nullopt;
    // The INSERT leaves hidden and spectators to the table's defaults, and the false and true here
    // state them again. The two have to stay in step.
    return Account{sqlite3_last_insert_rowid(db_.get()), name, passwordHash, false, true};
}

std::optional<Account> SqlitePlayerStore::accountByKey(const std::string& key) {
    sql::Statement s(db_.get(), (std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE name_key = ?1").c_str());
    s.bind(1, key);
    if (!s.step()) return std::nullopt;
    return readAccount(s);
}

std::optional<Account> SqlitePlayerStore::account(std::int64_t id) {
    sql::Statement s(db_.get(), (std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = ?1").c_str());
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return readAccount(s);
}

// A hidden account's games drop out of ranking, whose query reads this flag each time. An unknown
// id changes no row and is not reported.
void SqlitePlayerStore::setHidden(std::int64_t account, bool hidden) {
    sql::Statement(db_.get(), "UPDATE accounts SET hidden = ?2 WHERE id = ?1").bind(1, account).bind(2, hidden ? 1 : 0).run();
}

void SqlitePlayerStore::setSpectators(std::int64_t account, bool allowed) {
    sql::Statement(db_.get(), "UPDATE accounts SET spectators = ?2 WHERE id = ?1")
        .bind(1, account)
        .bind(2, allowed ? 1 : 0)
        .run();
}

// Stores the expiry as an absolute time, on the same scale as the `now` given to sessionAccount
// and endExpiredSessions.
void SqlitePlayerStore::createSession(const std::string& tokenHash, std::int64_t account, std::int64_t expires) {
    sql::Statement(db_.get(), "INSERT INTO sessions (token_hash, account, expires) VALUES (?1, ?2, ?3)")
        .bind(1, tokenHash)
        .bind(2, account)
        .bind(3, expires)
        .run();
}

// The expiry is tested in the query, so a session stops working on time even if endExpiredSessions
// has not run. One that expires at 100 still works at 99 and no longer at 100.
std::optional<Account> SqlitePlayerStore::sessionAccount(const std::string& tokenHash, std::int64_t now) {
    sql::Statement s(db_.get(),
                     "SELECT a.id, a.name, a.password_hash, a.hidden, a.spectators FROM sessions s JOIN accounts a ON a.id = s.account "
                     "WHERE s.token_hash = ?1 AND s.expires > ?2");
    s.bind(1, tokenHash).bind(2, now);
    if (!s.step()) return std::nullopt;
    return readAccount(s);
}

void SqlitePlayerStore::endSession(const std::string& tokenHash) {
    sql::Statement(db_.get(), "DELETE FROM sessions WHERE token_hash = ?1").bind(1, tokenHash).run();
}

// The exact opposite of the test in sessionAccount, so no session that still works is deleted.
void SqlitePlayerStore::endExpiredSessions(std::int64_t now) {
    sql::Statement(db_.get(), "DELETE FROM sessions WHERE expires <= ?1").bind(1, now).run();
}

// Replaces the owner a game already has, unlike claimDailyGame, which only adds a row.
void SqlitePlayerStore::setOwner(const std::string& game, const GameOwner& owner) {
    sql::Statement(db_.get(), "INSERT OR REPLACE INTO game_owners (game, account, board, day) VALUES (?1, ?2, ?3, ?4)")
        .bind(1, game)
        .bind(2, owner.account)
        .bind(3, owner.board)
        .bind(4, owner.day)
        .run();
}

std::optional<GameOwner> SqlitePlayerStore::owner(const std::string& game) {
    sql::Statement s(db_.get(), "SELECT account, board, day FROM game_owners WHERE game = ?1");
    s.bind(1, game);
    if (!s.step()) return std::nullopt;
    return GameOwner{s.integer(0), s.text(1), s.integer(2)};
}

// Prefers the game of the day asked for, then the one of the latest later day. With daily games on
// days 10 and 12, asking for 10 gives that of 10, asking for 11 gives that of 12, and asking for
// 13 gives none.
std::optional<std::string> SqlitePlayerStore::dailyGame(std::int64_t account, std::int64_t day) {
    // The comparison day = ?3 is 1 or 0 in SQLite, so sorting by it in descending order puts the
    // exact day first.
    sql::Statement s(db_.get(), "SELECT game FROM game_owners WHERE account = ?1 AND board = ?2 AND day >= ?3 ORDER BY day = ?3 DESC, day DESC LIMIT 1");
    s.bind(1, account).bind(2, std::string(kDailyBoard)).bind(3, day);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

// Returns false when the account already has a daily game for this day or a later one: after a
// claim for day 12, claims for 11 and 12 fail and one for 13 succeeds. dailyGame uses the same day
// >= test, so it finds the game that stood in the way.
bool SqlitePlayerStore::claimDailyGame(const std::string& game, const GameOwner& owner) {
    // One statement: the check and the claim cannot be parted.
    sql::Statement s(db_.get(),
                     "INSERT INTO game_owners (game, account, board, day) SELECT ?1, ?2, ?3, ?4 WHERE NOT EXISTS "
                     "(SELECT 1 FROM game_owners WHERE account = ?2 AND board = ?3 AND day >= ?4)");
    // The board is always kDailyBoard, whatever owner.board says.
    s.bind(1, game).bind(2, owner.account).bind(3, std::string(kDailyBoard)).bind(4, owner.day).run();
    return s.changes() > 0;
}

// The join is needed for the start time to sort by, and it also leaves out an owner row whose game
// is not in the games table.
std::vector<std::string> SqlitePlayerStore::gamesOf(std::int64_t account, std::size_t limit) {
    sql::Statement s(db_.get(),
                     "SELECT o.game FROM game_owners o JOIN games g ON g.id = o.game WHERE o.account = ?1 "
                     "ORDER BY g.started DESC, g.id LIMIT ?2");
    s.bind(1, account).bind(2, static_cast<std::int64_t>(limit));
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

// Lists finished games that have an owner but no verdict yet. The LEFT JOIN gives a game without a
// verdict a null v.game, and the WHERE keeps just those. There is no ORDER BY, so which games come
// first under the limit is not fixed; saving their verdicts makes room for the rest in the next
// call.
std::vector<std::string> SqlitePlayerStore::unverified(std::size_t limit) {
    sql::Statement s(db_.get(),
                     "SELECT g.id FROM games g JOIN game_owners o ON o.game = g.id LEFT JOIN verdicts v ON v.game = g.id "
                     "WHERE g.state = 'finished' AND g.outcome NOT IN ('none', 'ended') AND v.game IS NULL LIMIT ?1");
    s.bind(1, static_cast<std::int64_t>(limit));
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

// The game is ?1 and the ten columns of kVerdictColumns take ?2 to ?11. A later verdict on the
// same game replaces the earlier one.
void SqlitePlayerStore::saveVerdict(const std::string& game, const Verdict& v) {
    sql::Statement(db_.get(), (std::string("INSERT OR REPLACE INTO verdicts (game, ") + kVerdictColumns +
                         ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
                            .c_str())
        .bind(1, game)
        .bind(2, v.flagged ? 1 : 0)
        .bind(3, v.reason)
        .bind(4, v.figures.outcome)
        .bind(5, v.figures.race)
        .bind(6, v.figures.profession)
        .bind(7, v.figures.level)
        .bind(8, v.figures.points)
        .bind(9, v.figures.turn)
        .bind(10, static_cast<std::int64_t>(v.figures.keys))
        .bind(11, v.testCharacter ? 1 : 0)
        .run();
}

std::optional<Verdict> SqlitePlayerStore::verdict(const std::string& game) {
    sql::Statement s(db_.get(), (std::string("SELECT ") + kVerdictColumns + " FROM verdicts WHERE game = ?1").c_str());
    s.bind(1, game);
    if (!s.step()) return std::nullopt;
    return readVerdict(s, 0);
}

// Empties the ranking as well, since that is built from verdicts; the games come back through
// unverified.
void SqlitePlayerStore::forgetVerdicts() { sql::Statement(db_.get(), "DELETE FROM verdicts").run(); }

// Lists the games of one board that have a clean verdict, no test character and an owner who is
// not hidden. Victories come first whatever the points: one with 100 points stands above another
// outcome with 900. After that more points, a higher level, fewer turns and an earlier end decide,
// and the id settles what is still equal. The figures come from the verdict, not from the games
// row.
std::vector<HallEntry> SqlitePlayerStore::ranking(const HallQuery& q) {
    // Empty filters match every row: the query's text is the same for all.
    sql::Statement s(db_.get(),
                     "SELECT g.id, a.name, g.ended, o.day, v.flagged, v.reason, v.outcome, v.race, v.profession, "
                     "v.level, v.points, v.turn, v.keys, v.test_character "
                     "FROM verdicts v JOIN games g ON g.id = v.game JOIN game_owners o ON o.game = v.game "
                     "JOIN accounts a ON a.id = o.account "
                     "WHERE v.flagged = 0 AND v.test_character = 0 AND a.hidden = 0 AND o.board = ?1 AND (?2 = '' OR v.race = ?2) "
                     "AND (?3 = '' OR v.profession = ?3) AND (?4 = 0 OR o.day = ?5) "
                     "ORDER BY v.outcome = 'victory' DESC, v.points DESC, v.level DESC, v.turn ASC, g.ended ASC, g.id "
                     "LIMIT ?6");
    s.bind(1, q.board).bind(2, q.race).bind(3, q.profession);
    // The day takes two parameters, as 0 can be a day itself: no day gives ?4 = 0 and every day
    // matches, while day 0 gives ?4 = 1 and ?5 = 0 and matches only that.
    s.bind(4, q.day ? 1 : 0).bind(5, q.day.value_or(0)).bind(6, static_cast<std::int64_t>(q.limit));
    std::vector<HallEntry> out;
    while (s.step()) out.push_back({s.text(0), s.text(1), readVerdict(s, 4), s.integer(2), s.integer(3)});
    return out;
}

// Blocking an address twice, or unblocking one that is not blocked, changes nothing and is no
// error.
void SqlitePlayerStore::blockAddress(const std::string& address, bool blocked) {
    if (blocked)
        sql::Statement(db_.get(), "INSERT OR IGNORE INTO blocked_addresses (address) VALUES (?1)").bind(1, address).run();
    else
        sql::Statement(db_.get(), "DELETE FROM blocked_addresses WHERE address = ?1").bind(1, address).run();
}

std::vector<std::string> SqlitePlayerStore::blockedAddresses() {
    sql::Statement s(db_.get(), "SELECT address FROM blocked_addresses ORDER BY address");
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

}  // namespace server
