/*
 * Keeps the last failed write's reason in StorageHealth, logging only when writable turns false,
 * and tests a disk with a probe file.
 */
#include "server/storage/storage_health.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

namespace server {

void storageFailed(StorageHealth& health, const std::string& why) {
    if (health.writable) std::clog << "vimba-server: storage: " << why << "; refusing what cannot be stored\n";
    health.writable = false;
    health.problem = why;
}

bool diskTakesWrites(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / ".write-probe";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // As much as a few pages of the database would take.
    const std::string block(16384, '\0');
    // A short write counts as failure, and fsync makes a full or failing disk answer now, not
    // after the data has sat in the page cache.
    const bool written = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size()) && ::fsync(fd) == 0;
    ::close(fd);
    ::unlink(file.c_str());
    return written;
}

}  // namespace server
