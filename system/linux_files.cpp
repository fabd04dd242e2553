// Files through open(2) and read(2), never blocking.
#include "system/linux_files.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace con {

// The file is opened without waiting (a FIFO without a writer would block an
// ordinary open), and a directory is refused here, as its reads would fail
// only later.
FileOpening LinuxFiles::openForReading(const std::string& name) {
    wait_.handleSignals();
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {-1, std::strerror(errno)};
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return {-1, std::strerror(EISDIR)};
    }
    return {fd, {}};
}

FileChunk LinuxFiles::readFile(int file, std::span<unsigned char> buffer) {
    wait_.handleSignals();
    const ssize_t n = read(file, buffer.data(), buffer.size());
    if (n > 0) return {FileChunk::Status::data, static_cast<std::size_t>(n), {}};
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) return {FileChunk::Status::waiting, 0, {}};
        return {FileChunk::Status::failed, 0, std::strerror(errno)};
    }
    // A FIFO that no writer has opened yet reads as empty, but poll(2) does
    // not call it readable: its data is still to come.
    pollfd p{file, POLLIN, 0};
    const bool ended = poll(&p, 1, 0) != 0;
    return {ended ? FileChunk::Status::end : FileChunk::Status::waiting, 0, {}};
}

void LinuxFiles::blockForFile(int file) {
    wait_.handleSignals();
    wait_.blockForInput(file);
}

void LinuxFiles::closeFile(int file) { close(file); }

}  // namespace con
