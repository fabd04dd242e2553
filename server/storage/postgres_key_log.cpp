#include "server/storage/postgres_key_log.hpp"

namespace server {

namespace {

const std::string kLease = std::to_string(static_cast<int>(kLeaseSeconds * 1000)) + " milliseconds";

// The lease row of this server's epoch, if it still holds; locked until the
// statement's transaction ends.
constexpr const char* kHeld =
    "SELECT 1 FROM game_leases WHERE game = $1 AND epoch = $2 AND node = $3 AND expires > now() FOR UPDATE";

}  // namespace

PostgresKeyLog::PostgresKeyLog(const std::string& conninfo, std::string node) : db_(conninfo), node_(std::move(node)) {}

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
    return db_.run("UPDATE game_leases SET expires = now() + $4::interval WHERE game = $1 AND epoch = $2 AND "
                   "node = $3 AND expires > now()",
                   {pg::text(game), pg::integer(epoch), pg::text(node_), pg::text(kLease)})
               .changed() == 1;
}

bool PostgresKeyLog::setBase(const std::string& game, std::int64_t epoch, const std::string& recording) {
    return db_.transaction([&] {
        if (db_.run(kHeld, {pg::text(game), pg::integer(epoch), pg::text(node_)}).size() == 0) return false;
        db_.run("DELETE FROM game_keys WHERE game = $1", {pg::text(game)});
        db_.run("INSERT INTO game_bases (game, base) VALUES ($1, $2) ON CONFLICT (game) DO UPDATE SET base = "
                "EXCLUDED.base",
                {pg::text(game), pg::bytes(recording)});
        return true;
    });
}

bool PostgresKeyLog::append(const std::string& game, std::int64_t epoch, const std::string& keys) {
    return db_.transaction([&] {
        if (db_.run(kHeld, {pg::text(game), pg::integer(epoch), pg::text(node_)}).size() == 0) return false;
        db_.run("INSERT INTO game_keys (game, epoch, keys) VALUES ($1, $2, $3)",
                {pg::text(game), pg::integer(epoch), pg::bytes(keys)});
        return true;
    });
}

void PostgresKeyLog::release(const std::string& game, std::int64_t epoch) {
    db_.run("UPDATE game_leases SET expires = now() WHERE game = $1 AND epoch = $2 AND node = $3",
            {pg::text(game), pg::integer(epoch), pg::text(node_)});
}

std::optional<KeptKeys> PostgresKeyLog::kept(const std::string& game) {
    const pg::Rows base = db_.run("SELECT base FROM game_bases WHERE game = $1", {pg::text(game)}, true);
    if (base.size() == 0) return std::nullopt;
    KeptKeys out{base.text(0, 0), {}};
    const pg::Rows keys = db_.run("SELECT keys FROM game_keys WHERE game = $1 ORDER BY seq", {pg::text(game)}, true);
    for (int r = 0; r < keys.size(); ++r) out.messages.push_back(keys.text(r, 0));
    return out;
}

}  // namespace server
