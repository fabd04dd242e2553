// Writing a WAV file: the header, then the samples (their bytes from
// wav_encoding). Samples go in before the header's sizes grow, so the header
// never claims more than the file holds.
#include "wav_file.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "wav_encoding.hpp"

namespace sound {

namespace {

// A pipe's reader may pause; one that takes nothing for this long has
// stopped, and the game does not wait for it any longer.
constexpr int kStreamPatienceMs = 1000;

bool writeAllAt(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = pwrite(fd, bytes, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// A stream is written without blocking, so a reader that stops can hold the
// game for a moment at most.
bool writeAllToStream(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) return false;
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, kStreamPatienceMs) <= 0 || (p.revents & POLLOUT) == 0) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<WavFile> WavFile::create(const std::string& path, int rate, int* error) {
    const auto fail = [error](int fd, int why) -> std::unique_ptr<WavFile> {
        if (fd >= 0) close(fd);
        if (error) *error = why;
        return nullptr;
    };
    // Not emptied before it is known to be a regular file: truncating a FIFO
    // or a device means nothing.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return fail(-1, errno);
    struct stat st {};
    if (fstat(fd, &st) != 0) return fail(fd, errno);
    const bool stream = !S_ISREG(st.st_mode);
    if (stream) {
        const auto h = wavStreamHeader(rate);
        if (!writeAllToStream(fd, h.data(), h.size())) return fail(fd, errno == EAGAIN ? ETIMEDOUT : errno);
    } else {
        const auto h = wavHeader(rate, 0);
        if (ftruncate(fd, 0) != 0 || !writeAllAt(fd, h.data(), h.size(), 0)) return fail(fd, errno);
    }
    return std::unique_ptr<WavFile>(new WavFile(fd, stream));
}

WavFile::~WavFile() { close(fd_); }

void WavFile::append(std::span<const std::int16_t> samples) {
    const std::size_t room = (kLargestWavData - dataBytes_) / 2;
    if (samples.size() > room) samples = samples.first(room);
    if (samples.empty()) return;
    std::vector<std::uint8_t> bytes;
    appendSampleBytes(bytes, samples);
    if (stream_) {
        if (failed_ || !writeAllToStream(fd_, bytes.data(), bytes.size())) {
            failed_ = true;
            return;
        }
        dataBytes_ += static_cast<std::uint32_t>(bytes.size());
        return;
    }
    if (!writeAllAt(fd_, bytes.data(), bytes.size(), static_cast<off_t>(kWavHeaderBytes + dataBytes_))) return;
    dataBytes_ += static_cast<std::uint32_t>(bytes.size());
    writeSizes();
}

void WavFile::writeSizes() {
    const auto riff = riffSizeField(dataBytes_);
    writeAllAt(fd_, riff.data(), riff.size(), kRiffSizeOffset);
    const auto data = dataSizeField(dataBytes_);
    writeAllAt(fd_, data.data(), data.size(), kDataSizeOffset);
}

}  // namespace sound
