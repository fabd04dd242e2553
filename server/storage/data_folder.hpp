// The data folder as one server holds it: made private to the server (the
// folder 0700, the database 0600, whatever the umask was), and locked with
// flock(2) on a file in it for the server's life. The kernel lets the lock
// go when the process ends in any way, SIGKILL included, so a stale lock
// file never blocks the next start.
#pragma once

#include <filesystem>

namespace server {

class DataFolderLock {
public:
    // Throws StorageError naming the folder when another process holds it.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    int fd_ = -1;
};

// Makes the folder when it is missing and takes every permission of others
// from it and from the database's files in it.
void makePrivate(const std::filesystem::path& folder);

}  // namespace server
