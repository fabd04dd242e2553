// Writing a WAV file: the header, then the samples. Samples go in before the
// header's sizes grow, so the header never claims more than the file holds.
#include "wav_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "wav_encoding.hpp"

namespace sound {

namespace {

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

}  // namespace

std::unique_ptr<WavFile> WavFile::create(const std::string& path, int rate) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    const auto h = wavHeader(rate, 0);
    if (!writeAllAt(fd, h.data(), h.size(), 0)) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<WavFile>(new WavFile(fd));
}

WavFile::~WavFile() { close(fd_); }

void WavFile::append(std::span<const std::int16_t> samples) {
    const std::size_t room = (kLargestWavData - dataBytes_) / 2;
    if (samples.size() > room) samples = samples.first(room);
    if (samples.empty()) return;
    std::vector<std::uint8_t> bytes;
    appendSampleBytes(bytes, samples);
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
