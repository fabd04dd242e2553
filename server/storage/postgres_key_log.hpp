// The key log and the games' leases in PostgreSQL, on a connection of its
// own. Every write commits synchronously and checks the lease in the same
// statement, its row locked, so that a takeover waits for a write under way
// and a write after the takeover is refused. The lease's time is the
// database's clock, the one clock every server shares.
#pragma once

#include <string>

#include "server/storage/key_log.hpp"
#include "server/storage/postgres_connection.hpp"

namespace server {

class PostgresKeyLog final : public KeyLog {
public:
    // Throws StorageError.
    PostgresKeyLog(const std::string& conninfo, std::string node);

    std::optional<std::int64_t> acquire(const std::string& game) override;
    bool renew(const std::string& game, std::int64_t epoch) override;
    bool setBase(const std::string& game, std::int64_t epoch, const std::string& recording) override;
    bool append(const std::string& game, std::int64_t epoch, const std::string& keys) override;
    void release(const std::string& game, std::int64_t epoch) override;
    std::optional<KeptKeys> kept(const std::string& game) override;

private:
    pg::Connection db_;
    std::string node_;
};

}  // namespace server
