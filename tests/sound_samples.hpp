// Measuring sound from its samples, as a listener with an oscilloscope
// would: where it is heard, its pitch from the zero crossings, its level at
// one frequency, and WAV bytes or files read back field by field.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace sound_test {

using Samples = std::vector<std::int16_t>;

// The first and one past the last sample that is not silent, in [from, to).
struct Extent {
    std::int64_t first = 0;
    std::int64_t end = 0;
    std::int64_t length() const { return end - first; }
};

inline std::optional<Extent> heard(const Samples& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    std::optional<Extent> e;
    for (std::size_t i = from; i < to; ++i) {
        if (s[i] == 0) continue;
        if (!e) e = Extent{static_cast<std::int64_t>(i), 0};
        e->end = static_cast<std::int64_t>(i) + 1;
    }
    return e;
}

// Every stretch of sound, split where at least `gap` silent samples lie
// between two sounding ones.
inline std::vector<Extent> stretches(const Samples& s, std::size_t gap) {
    std::vector<Extent> out;
    std::size_t silent = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == 0) {
            ++silent;
            continue;
        }
        const auto at = static_cast<std::int64_t>(i);
        if (out.empty() || silent >= gap) out.push_back({at, at + 1});
        out.back().end = at + 1;
        silent = 0;
    }
    return out;
}

// Where the wave changes sign, between samples, in samples from the start.
inline std::vector<double> zeroCrossings(const Samples& s, std::size_t from, std::size_t to) {
    std::vector<double> out;
    std::optional<std::size_t> last;  // last sample that was not zero
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) {
        if (s[i] == 0) continue;
        if (last && (s[*last] > 0) != (s[i] > 0)) {
            const double a = s[*last];
            const double b = s[i];
            out.push_back(static_cast<double>(*last) + a / (a - b) * static_cast<double>(i - *last));
        }
        last = i;
    }
    return out;
}

// The pitch in hertz from the zero crossings in [from, to): two per cycle.
inline double pitch(const Samples& s, std::size_t from, std::size_t to, int rate) {
    const std::vector<double> c = zeroCrossings(s, from, to);
    if (c.size() < 2) return 0.0;
    return static_cast<double>(c.size() - 1) / (2.0 * (c.back() - c.front())) * rate;
}

inline double pitch(const Samples& s, const Extent& e, int rate) {
    return pitch(s, static_cast<std::size_t>(e.first), static_cast<std::size_t>(e.end), rate);
}

// The amplitude of the component at `frequency` (a single-bin DFT over a
// Hann window), in sample units.
inline double levelAt(const Samples& s, double frequency, int rate) {
    double re = 0.0;
    double im = 0.0;
    double windowSum = 0.0;
    const double n = static_cast<double>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
        const double angle = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        re += w * s[i] * std::cos(angle);
        im += w * s[i] * std::sin(angle);
        windowSum += w;
    }
    return 2.0 * std::hypot(re, im) / windowSum;
}

inline int peak(const Samples& s) {
    int p = 0;
    for (std::int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

// A WAV file as read back, every header field checked by the caller.
struct WavRead {
    std::string riff, wave, fmt, data;
    std::uint32_t riffSize = 0, fmtSize = 0, dataSize = 0, rate = 0, byteRate = 0;
    std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uintmax_t fileSize = 0;
    Samples samples;
};

inline WavRead parseWav(const std::vector<unsigned char>& b) {
    WavRead w;
    w.fileSize = b.size();
    if (b.size() < 44) return w;
    auto u16 = [&b](std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | std::uint32_t{u16(at + 2)} << 16); };
    auto text = [&b](std::size_t at) { return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4); };
    w.riff = text(0);
    w.riffSize = u32(4);
    w.wave = text(8);
    w.fmt = text(12);
    w.fmtSize = u32(16);
    w.format = u16(20);
    w.channels = u16(22);
    w.rate = u32(24);
    w.byteRate = u32(28);
    w.blockAlign = u16(32);
    w.bits = u16(34);
    w.data = text(36);
    w.dataSize = u32(40);
    for (std::size_t i = 44; i + 1 < b.size() && i < 44 + std::size_t{w.dataSize}; i += 2)
        w.samples.push_back(static_cast<std::int16_t>(u16(i)));
    return w;
}

// A WAV file as written, read back whole.
inline WavRead readWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return parseWav({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

// What a valid mono 16-bit PCM WAV file of `rate` holds in its header,
// with sizes that agree with the file.
inline bool validWav(const WavRead& w, std::uint32_t rate) {
    return w.riff == "RIFF" && w.wave == "WAVE" && w.fmt == "fmt " && w.data == "data" && w.fmtSize == 16 &&
           w.format == 1 && w.channels == 1 && w.rate == rate && w.byteRate == rate * 2 && w.blockAlign == 2 &&
           w.bits == 16 && w.riffSize == w.fileSize - 8 && w.dataSize == w.fileSize - 44;
}

}  // namespace sound_test
