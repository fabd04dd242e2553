/*
 * Joins two places for recordings: files in a local folder and rows of the recordings table.
 * Reading tries the local file first and the table second, and listing merges both. keep moves a
 * recording from the folder to the table, and fileToResume brings it back to a file. Ids are
 * checked by the folder's fileFor, which throws for a malformed one.
 */
#include "server/storage/postgres_recording_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "server/wire/protocol.hpp"

namespace server {

PostgresRecordingStore::PostgresRecordingStore(const std::string& conninfo, std::filesystem::path folder)
    : db_(conninfo), local_(std::move(folder)) {}

std::filesystem::path PostgresRecordingStore::fileFor(const std::string& id) { return local_.fileFor(id); }

std::optional<std::string> PostgresRecordingStore::read(const std::string& id) {
    if (!protocol::isGameId(id)) return std::nullopt;
    if (std::optional<std::string> here = local_.read(id)) return here;
    return shared(id);
}

std::optional<std::string> PostgresRecordingStore::shared(const std::string& id) {
    const pg::Rows rows = db_.run("SELECT body FROM recordings WHERE game = $1", {pg::text(id)}, true);
    if (rows.size() == 0) return std::nullopt;
    return rows.text(0, 0);
}

std::vector<std::string> PostgresRecordingStore::ids() {
    std::vector<std::string> out = local_.ids();
    const pg::Rows rows = db_.run("SELECT game FROM recordings");
    for (int r = 0; r < rows.size(); ++r) out.push_back(rows.text(r, 0));
    // std::unique drops only neighbours that are equal, so the sort has to come first. With a and
    // c here and b and c in the table, the list goes a, b, c, c and ends as a, b, c.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void PostgresRecordingStore::keep(const std::string& id, const std::string& text) {
    // The row is written before the file is removed, so there is no moment without a copy. Keeping
    // the same game again replaces the body.
    db_.run("INSERT INTO recordings (game, body) VALUES ($1, $2) ON CONFLICT (game) DO UPDATE SET body = EXCLUDED.body",
            {pg::text(id), pg::bytes(text)});
    std::error_code gone;
    std::filesystem::remove(local_.fileFor(id), gone);
}

std::filesystem::path PostgresRecordingStore::fileToResume(const std::string& id) {
    const std::filesystem::path file = local_.fileFor(id);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return file;
    const std::optional<std::string> text = shared(id);
    // Neither place has the recording: the path is returned although no file stands there.
    if (!text) return file;
    // O_EXCL makes the open fail if a file has appeared since the check above, so an existing
    // recording is not overwritten.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw StorageError(file.string() + ": " + std::system_category().message(errno));
    const bool written = ::write(fd, text->data(), text->size()) == static_cast<ssize_t>(text->size());
    ::close(fd);
    if (!written) {
        // A partly written file has to go, or read and the next fileToResume would take it for the
        // whole recording.
        std::filesystem::remove(file, ec);
        throw StorageError(file.string() + ": the recording cannot be put here");
    }
    return file;
}

}  // namespace server
