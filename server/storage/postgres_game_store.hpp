// The game store in PostgreSQL, shared by every server of a cluster. Each
// record notes the server (node) that wrote it live, so that a server that
// starts again makes resumable only the games it was running itself.
#pragma once

#include <string>

#include "server/storage/postgres_connection.hpp"
#include "server/storage/storage.hpp"

namespace server {

class PostgresGameStore final : public GameStore {
public:
    // Connects and brings the schema up to date. Throws StorageError.
    PostgresGameStore(const std::string& conninfo, std::string node);

    void create(const GameRecord& game) override;
    void update(const GameRecord& game) override;
    std::optional<GameRecord> find(const std::string& id) override;
    std::vector<GameRecord> list(GameStatus status, std::size_t limit) override;
    std::vector<std::string> liveToResumable() override;

private:
    pg::Connection db_;
    std::string node_;
};

}  // namespace server
