// A mono 16-bit PCM WAV file written as it grows. Its header is rewritten
// after every block, so the file is valid at any moment, also when the
// process is killed between two blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace sound {

class WavFile {
public:
    // Creates (or empties) the file; nullptr when it cannot be written.
    static std::unique_ptr<WavFile> create(const std::string& path, int rate);
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Adds samples at the end. Past the largest size a WAV header can
    // state, further samples are left out.
    void append(std::span<const std::int16_t> samples);
    std::uint32_t dataBytes() const { return dataBytes_; }

private:
    explicit WavFile(int fd) : fd_(fd) {}
    void writeSizes();

    int fd_;
    std::uint32_t dataBytes_ = 0;
};

}  // namespace sound
