// The write-ahead log of a database, checked before SQLite opens it. SQLite
// takes a log's frames up to the first one whose checksum or salts do not
// match and silently drops the rest, committed transactions included; so a
// damaged byte in the log would make the server start with games and
// accounts missing and say nothing. Read before the database is opened,
// while no one writes the log.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace server {

// What is wrong with DATABASE-wal, or nothing: a log that is missing,
// empty, whole, or cut off after its last commit (a write a crash ended)
// is fine. Damage is a committed transaction SQLite would drop: a commit
// frame of the log's own generation, itself whole, behind a frame that
// fails its checksum, or a log whose header fails while its frames are
// there. Damage to the very last transaction alone looks like a write cut
// off by a crash and is left to SQLite.
std::optional<std::string> walDamage(const std::filesystem::path& database);

}  // namespace server
