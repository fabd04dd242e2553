// What the server knows of its storage while it runs: whether the last
// write failed (a full or failing disk), and the recordings it found
// without a game. A failed write refuses what it was for and ends nothing;
// the next write that works, or a probe of the disk, clears it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace server {

// What a page is told when its request cannot be stored.
inline constexpr const char* kCannotStore =
    "the server cannot store that now (its disk is full or failing); the games go on, try again later";

struct StorageHealth {
    bool writable = true;
    std::string problem;  // the last failure, while not writable
    std::vector<std::string> orphans;
};

// Notes a failed write, and says so in the log the first time.
void storageFailed(StorageHealth& health, const std::string& why);
// Writes and removes a small file in `folder`: whether the disk takes it.
bool diskTakesWrites(const std::filesystem::path& folder);

}  // namespace server
