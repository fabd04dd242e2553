// One write(2) per key: no buffer to lose, and a key is a few bytes.
#include "system/recording_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "console/recording.hpp"

namespace con {

RecordingFile::RecordingFile(const std::string& path, bool overwrite) : path_(path) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
}

// A file the game never got to (no terminal to play on) would be an empty
// non-recording: it goes again.
RecordingFile::~RecordingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!started_) ::unlink(path_.c_str());
}

void RecordingFile::start(std::string_view header) {
    started_ = true;
    write(header);
}

void RecordingFile::keyPressed(const std::string& key) { write(recording::keyLine(key)); }

void RecordingFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw ProgramFailed{"vimba: " + path_ + ": the recording cannot be written: " + std::strerror(errno)};
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace con
