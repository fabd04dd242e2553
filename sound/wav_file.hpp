// A mono 16-bit PCM WAV file written as it grows. Its header is rewritten
// after every block, so the file is valid at any moment, also when the
// process is killed between two blocks. A pipe or a FIFO gets a stream: a
// header whose sizes say "to the end", then the samples.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace sound {

class WavFile {
public:
    // Creates (or empties) the file; nullptr when it cannot be written, with
    // the errno value in `error` if given. Opening never waits: a FIFO
    // without a reader is refused (ENXIO).
    static std::unique_ptr<WavFile> create(const std::string& path, int rate, int* error = nullptr);
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Adds samples at the end. Past the largest size a WAV header can
    // state, further samples are left out.
    void append(std::span<const std::int16_t> samples);
    std::uint32_t dataBytes() const { return dataBytes_; }

private:
    WavFile(int fd, bool stream) : fd_(fd), stream_(stream) {}
    void writeSizes();

    int fd_;
    bool stream_;
    bool failed_ = false;  // a stream that stopped taking samples gets no more
    std::uint32_t dataBytes_ = 0;
};

}  // namespace sound
