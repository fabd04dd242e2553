// Little-endian fields of the canonical PCM header.
#include "wav_encoding.hpp"

namespace sound {

namespace {

// Builds headers and sample data byte by byte, low byte first, so the result does not depend on
// the machine's byte order. The put functions write into existing room, and the header, the
// separate size fields and the samples all go through them.
void put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
}

std::array<std::uint8_t, 4> field32(std::uint32_t v) {
    std::array<std::uint8_t, 4> f{};
    put32(f.data(), v);
    return f;
}

}  // namespace

std::array<std::uint8_t, kWavHeaderBytes> wavHeader(int rate, std::uint32_t dataBytes) {
    // The 16 is the length of the format chunk's body; elements not listed start as zero.
    std::array<std::uint8_t, kWavHeaderBytes> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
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
    // The RIFF size counts what follows its own field: 100 data bytes give 136.
    put32(&h[kRiffSizeOffset], dataBytes + (kWavHeaderBytes - 8));
    put32(&h[kDataSizeOffset], dataBytes);
    return h;
}

std::array<std::uint8_t, kWavHeaderBytes> wavStreamHeader(int rate) {
    constexpr std::uint32_t kStreamSize = std::numeric_limits<std::uint32_t>::max();
    // Built with zero data and then overwritten, because passing the largest value through
    // wavHeader would wrap the RIFF size round to 35.
    std::array<std::uint8_t, kWavHeaderBytes> h = wavHeader(rate, 0);
    put32(&h[kRiffSizeOffset], kStreamSize);
    put32(&h[kDataSizeOffset], kStreamSize);
    return h;
}

std::array<std::uint8_t, 4> riffSizeField(std::uint32_t dataBytes) { return field32(dataBytes + (kWavHeaderBytes - 8)); }

std::array<std::uint8_t, 4> dataSizeField(std::uint32_t dataBytes) { return field32(dataBytes); }

void appendSampleBytes(std::vector<std::uint8_t>& out, std::span<const std::int16_t> samples) {
    // Bytes already in the buffer stay in place; the new ones go behind them.
    const std::size_t at = out.size();
    out.resize(at + samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        put16(&out[at + 2 * i], static_cast<std::uint16_t>(samples[i]));
}

std::vector<std::uint8_t> wavBytes(int rate, std::span<const std::int16_t> samples) {
    // Halving rounds down to whole samples: at most 2147483629 of them, whose bytes plus 36 still
    // fit in 32 bits.
    const std::size_t room = kLargestWavData / 2;
    if (samples.size() > room) samples = samples.first(room);
    const auto h = wavHeader(rate, static_cast<std::uint32_t>(samples.size() * 2));
    std::vector<std::uint8_t> out(h.begin(), h.end());
    appendSampleBytes(out, samples);
    return out;
}

}  // namespace sound
