/*
 * Guards each game's key log with a lease that has an epoch and an expiry time. acquire() hands
 * out the epoch, and the caller passes it to each later write, which takes effect only while game,
 * epoch and node still match the lease row. append() and renewLater() go through the asynchronous
 * connection and report by callback; the other calls block on db_. kept() reads back the base and
 * the keys logged after it.
 */
#include "server/storage/postgres_key_log.hpp"

namespace server {

namespace {

// An interval as PostgreSQL reads it: a lease of 2.5 seconds would give "2500 milliseconds".
const std::string kLease = std::to_string(static_cast<int>(kLeaseSeconds * 1000)) + " milliseconds";

// The lease row of this server's epoch, if it still holds; locked until the
// statement's transaction ends.
constexpr const char* kHeld =
    "SELECT 1 FROM game_leases WHERE game = $1 AND epoch = $2 AND node = $3 AND expires > now() FOR UPDATE";

// One statement each, so that it runs on the asynchronous connection: the
// lease row locked for the insert.
constexpr const char* kAppend =
    "INSERT INTO game_keys (game, epoch, keys) SELECT $1::text, $2::bigint, $4::bytea FROM game_leases WHERE game = $1 "
    "AND epoch = $2 "
    "AND node = $3 AND expires > now() FOR UPDATE";
// An expired lease cannot be renewed, even if no one has taken it; the game has to be acquired
// again, under a new epoch.
constexpr const char* kRenew =
    "UPDATE game_leases SET expires = now() + $4::interval WHERE game = $1 AND epoch = $2 AND node = $3 AND "
    "expires > now()";

// Tells a statement that failed, where the lease's state is unknown, from one that ran but matched
// no lease row, which means the lease is gone.
LeaseWrite outcome(const std::optional<pg::Rows>& rows) {
    if (!rows) return LeaseWrite::failed;
    return rows->changed() == 1 ? LeaseWrite::done : LeaseWrite::lost;
}

}  // namespace

PostgresKeyLog::PostgresKeyLog(const std::string& conninfo, std::string node, boost::asio::any_io_executor loop)
    : db_(conninfo), keys_(std::move(loop), conninfo), node_(std::move(node)) {}

// A game without a lease row starts at epoch 1. An expired lease passes to this node with the
// epoch raised, say from 4 to 5, so that writes still carrying 4 match nothing. An unexpired
// lease, even this node's own, leaves the row alone, returns no epoch and gives nullopt.
std::optional<std::int64_t> PostgresKeyLog::acquire(const std::string& game) {
    const pg::Rows rows = db_.run(
        "INSERT INTO game_leases (game, node, epoch, expires) VALUES ($1, $2, 1, now() + $3::interval) "
        "ON CONFLICT (game) DO UPDATE SET node = EXCLUDED.node, epoch = game_leases.epoch + 1, "
        "expires = EXCLUDED.expires WHERE game_leases.expires <= now() RETURNING epoch",
        {pg::text(game), pg::text(node_), pg::text(kLease)});
    if (rows.size() == 0) return std::nullopt;
    return rows.integer(0, 0);
}

bool PostgresKeyLog::renew(const std::string& game, std::int64_t epoch) {
    return db_.run(kRenew, {pg::text(game), pg::integer(epoch), pg::text(node_), pg::text(kLease)}).changed() == 1;
}

void PostgresKeyLog::renewLater(const std::string& game, std::int64_t epoch, LeaseWritten done) {
    keys_.run(kRenew, {pg::text(game), pg::integer(epoch), pg::text(node_), pg::text(kLease)},
              [done = std::move(done)](std::optional<pg::Rows> rows, const std::string&) { done(outcome(rows)); });
}

bool PostgresKeyLog::setBase(const std::string& game, std::int64_t epoch, const std::string& recording) {
    return db_.transaction([&] {
        // The lock taken here lasts until the commit, so an append on the other connection waits
        // and cannot fall between the delete and the new base.
        if (db_.run(kHeld, {pg::text(game), pg::integer(epoch), pg::text(node_)}).size() == 0) return false;
        db_.run("DELETE FROM game_keys WHERE game = $1", {pg::text(game)});
        db_.run("INSERT INTO game_bases (game, base) VALUES ($1, $2) ON CONFLICT (game) DO UPDATE SET base = "
                "EXCLUDED.base",
                {pg::text(game), pg::bytes(recording)});
        return true;
    });
}

void PostgresKeyLog::append(const std::string& game, std::int64_t epoch, const std::string& keys, LeaseWritten done) {
    keys_.run(kAppend, {pg::text(game), pg::integer(epoch), pg::text(node_), pg::bytes(keys)},
              [done = std::move(done)](std::optional<pg::Rows> rows, const std::string&) { done(outcome(rows)); });
}

// The row stays, expired as of now, instead of being deleted: the next acquire() succeeds at once
// and still counts the epoch upwards.
void PostgresKeyLog::release(const std::string& game, std::int64_t epoch) {
    db_.run("UPDATE game_leases SET expires = now() WHERE game = $1 AND epoch = $2 AND node = $3",
            {pg::text(game), pg::integer(epoch), pg::text(node_)});
}

std::optional<KeptKeys> PostgresKeyLog::kept(const std::string& game) {
    // Binary form is needed for both reads, as text() would otherwise return PostgreSQL's escaped
    // text of the bytes. Without a base the result is nullopt, whatever keys there are.
    const pg::Rows base = db_.run("SELECT base FROM game_bases WHERE game = $1", {pg::text(game)}, true);
    if (base.size() == 0) return std::nullopt;
    KeptKeys out{base.text(0, 0), {}};
    const pg::Rows keys = db_.run("SELECT keys FROM game_keys WHERE game = $1 ORDER BY seq", {pg::text(game)}, true);
    for (int r = 0; r < keys.size(); ++r) out.messages.push_back(keys.text(r, 0));
    return out;
}

}  // namespace server
