/*
 * Closes the data folder to other users and holds an exclusive lock on a file in it for as long as
 * the lock object lives. Opening the lock file does not create the folder, so a missing one must
 * be made by makePrivate first.
 */
#include "server/storage/data_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/storage/storage_error.hpp"

namespace server {

namespace fs = std::filesystem;

DataFolderLock::DataFolderLock(const fs::path& folder) {
    const fs::path file = folder / "vimba.lock";
    // Close-on-exec: a game started by the server holds no copy of it.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw StorageError(file.string() + ": " + std::strerror(errno));
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd_);
        if (error == EWOULDBLOCK)
            throw StorageError(folder.string() + ": another vimba-server uses this data folder");
        throw StorageError(file.string() + ": " + std::strerror(error));
    }
}

DataFolderLock::~DataFolderLock() { ::close(fd_); }

void makePrivate(const fs::path& folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    for (const char* name : {"vimba.db", "vimba.db-wal", "vimba.db-shm"}) {
        // Receives the error and is ignored, since before the first start these files do not
        // exist.
        std::error_code missing;
        fs::permissions(folder / name, fs::perms::owner_read | fs::perms::owner_write, missing);
    }
}

}  // namespace server
