// The key log and the games' leases in PostgreSQL, on two connections of
// its own: the keys and the renewals on an asynchronous one that the event
// loop waits on, the rest (a takeover, a game's base) on a plain one. Every
// write commits synchronously and checks the lease in the same statement,
// its row locked, so that a takeover waits for a write under way and a
// write after the takeover is refused. The lease's time is the database's
// clock, the one clock every server shares.
#pragma once

#include <string>

#include "server/storage/key_log.hpp"
#include "server/storage/postgres_async.hpp"
#include "server/storage/postgres_connection.hpp"

namespace server {

class PostgresKeyLog final : public KeyLog {
public:
    // Throws StorageError.
    PostgresKeyLog(const std::string& conninfo, std::string node, boost::asio::any_io_executor loop);

    std::optional<std::int64_t> acquire(const std::string& game) override;
    bool renew(const std::string& game, std::int64_t epoch) override;
    void renewLater(const std::string& game, std::int64_t epoch, LeaseWritten done) override;
    bool setBase(const std::string& game, std::int64_t epoch, const std::string& recording) override;
    void append(const std::string& game, std::int64_t epoch, const std::string& keys, LeaseWritten done) override;
    void release(const std::string& game, std::int64_t epoch) override;
    std::optional<KeptKeys> kept(const std::string& game) override;

private:
    pg::Connection db_;
    pg::AsyncConnection keys_;
    std::string node_;
};

}  // namespace server
