// Recordings shared by the servers of a cluster: a game's process records
// into a file on its server's own disk, as on one machine; when the process
// ends, the recording is kept in PostgreSQL, where every server reads it,
// and the local file goes, so that no server later resumes an older copy.
#pragma once

#include <optional>
#include <string>

#include "server/storage/postgres_connection.hpp"
#include "server/storage/recording_folder.hpp"
#include "server/storage/storage.hpp"

namespace server {

class PostgresRecordingStore final : public RecordingStore {
public:
    // Throws StorageError.
    PostgresRecordingStore(const std::string& conninfo, std::filesystem::path folder);

    std::filesystem::path fileFor(const std::string& id) override;
    // This server's file while there is one (a game it runs or ran), or
    // else the shared copy.
    std::optional<std::string> read(const std::string& id) override;
    std::vector<std::string> ids() override;
    void keep(const std::string& id, const std::string& text) override;
    // The shared copy, put in the local file unless one is there already
    // (the game ran here last and its copy could not be kept).
    std::filesystem::path fileToResume(const std::string& id) override;

private:
    std::optional<std::string> shared(const std::string& id);

    pg::Connection db_;
    RecordingFolder local_;
};

}  // namespace server
