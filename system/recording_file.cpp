// One write(2) per key: no buffer to lose, and a key is a few bytes. A file
// that replaces another is written under a new name in the same directory
// and renamed over the old one once its header is in, so a game that never
// starts leaves the old file as it was.
#include "system/recording_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <utility>

#include "console/printable.hpp"

namespace con {

namespace {

[[noreturn]] void refuse(const std::string& path, int error) {
    throw std::runtime_error(printable(path) + ": " + std::strerror(error));
}

// A new file beside `path`, named after it and the process: created, never
// opened if something is there already.
int createBeside(const std::string& path, std::string& created) {
    const std::filesystem::path target(path);
    const std::string base = (target.parent_path() / ("." + target.filename().string())).string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = base + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".new";
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The bytes of a file descriptor as a stream, read in blocks.
class FdBuffer final : public std::streambuf {
public:
    explicit FdBuffer(int fd) : fd_(fd) {}
    int error() const { return error_; }

protected:
    int_type underflow() override {
        for (;;) {
            const ssize_t n = ::read(fd_, block_, sizeof block_);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error_ = errno;
            if (n <= 0) return traits_type::eof();
            setg(block_, block_, block_ + n);
            return traits_type::to_int_type(block_[0]);
        }
    }

private:
    int fd_;
    int error_ = 0;
    char block_[64 * 1024];
};

struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

}  // namespace

RecordingHold::RecordingHold(const std::string& path) {
    // Without waiting: a FIFO is not waited on for a writer here.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) refuse(path, errno);
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd_);
        if (error == EWOULDBLOCK) throw RecordingHeld(printable(path) + ": another running game is writing this recording");
        refuse(path, error);
    }
}

RecordingHold::RecordingHold(int descriptor, const std::string& name) {
    // A second descriptor of the same open file: the lock is the file's, and
    // it lasts while either is open.
    fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) refuse(name, errno);
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd_);
        if (error == EWOULDBLOCK) throw RecordingHeld(printable(name) + ": another running game is writing this recording");
        refuse(name, error);
    }
}

RecordingHold::~RecordingHold() { ::close(fd_); }

RecordingFile::RecordingFile(const std::string& path, bool overwrite, OnFailure onFailure)
    : path_(path), writtenPath_(path), onFailure_(onFailure) {
    if (!overwrite) {
        // With O_EXCL nothing at the name is opened, not even through a link.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) refuse(path, errno);
    } else {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) refuse(path, EISDIR);
        fd_ = createBeside(path, writtenPath_);
        if (fd_ < 0) refuse(path, errno);
    }
    // A new file: nobody else holds it yet.
    ::flock(fd_, LOCK_EX | LOCK_NB);
}

RecordingFile::RecordingFile(int descriptor, std::string name)
    : path_(std::move(name)), fd_(descriptor), ownsFile_(false), onFailure_(OnFailure::endGame) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) refuse(path_, errno);
    if (!S_ISREG(st.st_mode)) throw std::runtime_error(printable(path_) + ": not a file a recording can be kept in");
}

RecordingFile::~RecordingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (ownsFile_ && !started_) ::unlink(writtenPath_.c_str());
}

void RecordingFile::keepOnly(std::string_view text) {
    const auto fail = [this](const char* what) {
        throw ProgramFailed{"vimba: " + printable(path_) + ": " + what + ": " + std::strerror(errno)};
    };
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail("the recording cannot be read");
    const std::size_t held = std::min(static_cast<std::size_t>(st.st_size), text.size());
    std::string begun(held, '\0');
    for (std::size_t done = 0; done < held;) {
        const ssize_t n = ::pread(fd_, begun.data() + done, held - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("the recording cannot be read");
        done += static_cast<std::size_t>(n);
    }
    if (text.substr(0, held) != begun)
        throw ProgramFailed{"vimba: " + printable(path_) +
                            ": the recording is not written as this game writes it and cannot be continued in place"};
    // One truncation: the file holds the whole kept game before and after.
    if (static_cast<std::size_t>(st.st_size) > text.size() && ::ftruncate(fd_, static_cast<off_t>(text.size())) != 0)
        fail("the recording cannot be cut");
    if (::lseek(fd_, 0, SEEK_END) < 0) fail("the recording cannot be written");
    write(text.substr(held));
}

void RecordingFile::start(std::string_view header) {
    if (!ownsFile_) {
        keepOnly(header);
        started_ = true;
        return;
    }
    write(header);
    if (writtenPath_ != path_ && ::rename(writtenPath_.c_str(), path_.c_str()) != 0)
        throw ProgramFailed{"vimba: " + printable(path_) + ": the recording cannot be put in place: " +
                            std::strerror(errno)};
    started_ = true;
}

void RecordingFile::keyPressed(const std::string& key) { write(recording::keyLine(key)); }

void RecordingFile::write(std::string_view bytes) {
    if (!failure_.empty()) return;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure_ = printable(path_) + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            if (onFailure_ == OnFailure::endGame)
                throw ProgramFailed{"vimba: " + printable(path_) + ": the recording cannot be written: " +
                                    std::strerror(n < 0 ? errno : ENOSPC)};
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

namespace {

recording::Recording readWhole(int fd, const std::string& path, recording::CutLine cut) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) refuse(path, errno);
    if (S_ISDIR(st.st_mode)) refuse(path, EISDIR);
    if (isatty(fd)) throw std::runtime_error(printable(path) + ": a terminal, not a recording");
    if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > recording::kLargestRecording)
        throw std::runtime_error(printable(path) + ": " + std::to_string(st.st_size) + " bytes, more than the " +
                                 std::to_string(recording::kLargestRecording >> 20) + " MiB a recording may have");
    FdBuffer buffer(fd);
    std::istream in(&buffer);
    try {
        recording::Recording r = recording::readRecording(in, cut);
        if (buffer.error() != 0) refuse(path, buffer.error());
        return r;
    } catch (const recording::FormatError& e) {
        if (buffer.error() != 0) refuse(path, buffer.error());
        throw std::runtime_error(printable(path) + ":" + std::to_string(e.line) + ": " + e.what());
    }
}

}  // namespace

// Opened as any reader opens a file, so a FIFO waits for its writer; read
// once, so a pipe or a file replaced meanwhile cannot give a second reading
// that differs from the first.
recording::Recording loadRecording(const std::string& path, recording::CutLine cut) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) refuse(path, errno);
    const FdCloser closer{fd};
    return readWhole(fd, path, cut);
}

recording::Recording loadRecording(int descriptor, const std::string& name, recording::CutLine cut) {
    if (::lseek(descriptor, 0, SEEK_SET) < 0) refuse(name, errno);
    return readWhole(descriptor, name, cut);
}

}  // namespace con
