// Writing a WAV file: the 44-byte canonical header, then little-endian
// samples. Samples go in before the header's sizes grow, so the header
// never claims more than the file holds.
#include "wav_file.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>
#include <vector>

namespace sound {

namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr std::uint32_t kLargestData = std::numeric_limits<std::uint32_t>::max() - (kHeaderBytes - 8);
// The sizes of a stream's header: as large as they go, read as "to the end".
constexpr std::uint32_t kStreamSize = std::numeric_limits<std::uint32_t>::max();
// A pipe's reader may pause; one that takes nothing for this long has
// stopped, and the game does not wait for it any longer.
constexpr int kStreamPatienceMs = 1000;

void put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
}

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

std::array<std::uint8_t, kHeaderBytes> header(int rate) {
    std::array<std::uint8_t, kHeaderBytes> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                             'f', 'm', 't', ' ', 16, 0, 0, 0};
    put16(&h[20], 1);  // PCM
    put16(&h[22], 1);  // mono
    put32(&h[24], static_cast<std::uint32_t>(rate));
    put32(&h[28], static_cast<std::uint32_t>(rate) * 2);  // bytes per second
    put16(&h[32], 2);  // bytes per frame
    put16(&h[34], 16);  // bits per sample
    h[36] = 'd';
    h[37] = 'a';
    h[38] = 't';
    h[39] = 'a';
    put32(&h[4], kHeaderBytes - 8);
    return h;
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
    auto h = header(rate);
    if (stream) {
        put32(&h[4], kStreamSize);
        put32(&h[40], kStreamSize);
        if (!writeAllToStream(fd, h.data(), h.size())) return fail(fd, errno == EAGAIN ? ETIMEDOUT : errno);
    } else {
        if (ftruncate(fd, 0) != 0 || !writeAllAt(fd, h.data(), h.size(), 0)) return fail(fd, errno);
    }
    return std::unique_ptr<WavFile>(new WavFile(fd, stream));
}

WavFile::~WavFile() { close(fd_); }

void WavFile::append(std::span<const std::int16_t> samples) {
    const std::size_t room = (kLargestData - dataBytes_) / 2;
    if (samples.size() > room) samples = samples.first(room);
    if (samples.empty()) return;
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
    if (stream_) {
        if (failed_ || !writeAllToStream(fd_, bytes.data(), bytes.size())) {
            failed_ = true;
            return;
        }
        dataBytes_ += static_cast<std::uint32_t>(bytes.size());
        return;
    }
    if (!writeAllAt(fd_, bytes.data(), bytes.size(), static_cast<off_t>(kHeaderBytes + dataBytes_))) return;
    dataBytes_ += static_cast<std::uint32_t>(bytes.size());
    writeSizes();
}

void WavFile::writeSizes() {
    std::array<std::uint8_t, 4> size{};
    put32(size.data(), dataBytes_ + (kHeaderBytes - 8));
    writeAllAt(fd_, size.data(), size.size(), 4);
    put32(size.data(), dataBytes_);
    writeAllAt(fd_, size.data(), size.size(), 40);
}

}  // namespace sound
