// The bytes of a mono 16-bit PCM WAV file: the 44-byte canonical header and
// little-endian samples. Pure: a file (wav_file) and a buffer in memory are
// written with the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace sound {

constexpr std::size_t kWavHeaderBytes = 44;
// The most sample bytes a header can state.
constexpr std::uint32_t kLargestWavData = std::numeric_limits<std::uint32_t>::max() - (kWavHeaderBytes - 8);
// Where the header holds the two sizes that grow with the data.
constexpr std::size_t kRiffSizeOffset = 4;
constexpr std::size_t kDataSizeOffset = 40;

std::array<std::uint8_t, kWavHeaderBytes> wavHeader(int rate, std::uint32_t dataBytes);
// The header of a stream (a pipe, a FIFO), whose length is not known: both
// sizes as large as they go, read as "to the end".
std::array<std::uint8_t, kWavHeaderBytes> wavStreamHeader(int rate);
// The size fields for `dataBytes` of samples: the RIFF size, then the data size.
std::array<std::uint8_t, 4> riffSizeField(std::uint32_t dataBytes);
std::array<std::uint8_t, 4> dataSizeField(std::uint32_t dataBytes);
void appendSampleBytes(std::vector<std::uint8_t>& out, std::span<const std::int16_t> samples);
// A whole file in memory.
std::vector<std::uint8_t> wavBytes(int rate, std::span<const std::int16_t> samples);

}  // namespace sound
