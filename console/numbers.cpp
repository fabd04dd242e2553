// The generator, its seeding, rounding and the printed form of numbers.
#include "numbers.hpp"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace con {

namespace {

constexpr std::uint32_t kMultiplier = 0xFD43FD;
constexpr std::uint32_t kIncrement = 0xC39EC3;
constexpr std::uint32_t kMask = 0xFFFFFF;  // every step is modulo 2^24
constexpr double kModulus = 16777216.0;

constexpr int kDigits = 7;  // significant digits of a printed number

// The magnitude as D x 10^e: D without trailing zeros, at most seven digits,
// a dropped part of one half or more rounded up.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal toDecimal(double magnitude) {
    if (magnitude == 0.0) return {"0", 0};
    // A printed real is a single-precision value; its exact decimal expansion
    // has fewer than 160 significant digits, so this shows the true digits
    // and the first dropped one decides the rounding.
    char text[256];
    std::snprintf(text, sizeof text, "%.160e", magnitude);
    std::string all(1, text[0]);
    const char* p = text + 2;
    while (*p != 'e') all += *p++;
    int pointExponent = std::atoi(p + 1);  // magnitude = d.ddd x 10^pointExponent

    std::string digits = all.substr(0, kDigits);
    if (all[kDigits] >= '5') {
        int i = kDigits - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++pointExponent;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    int exponent = pointExponent - (kDigits - 1);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    return {digits, exponent};
}

}  // namespace

double nextRandom(Rng& rng) {
    rng.x = (rng.x * kMultiplier + kIncrement) & kMask;
    return static_cast<double>(rng.x) / kModulus;
}

double R(Rng& rng, double n) { return std::floor(nextRandom(rng) * n); }

float secondsSinceMidnight(const TimeOfDay& t) {
    const long hundredths = ((t.hour * 60L + t.minute) * 60L + t.second) * 100L + t.hundredth;
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

void seedFromClock(Rng& rng, float t) {
    const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(t));
    const auto w2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
    const auto w3 = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
    rng.x = (rng.x & 0xFF) | ((w2 ^ w3) << 8);
}

std::int16_t roundToNearestEven(double v) {
    if (std::isnan(v)) return 0;
    if (v <= -32768.0) return -32768;
    if (v >= 32767.0) return 32767;
    return static_cast<std::int16_t>(std::nearbyint(v));  // ties to even
}

std::string numberText(double v) {
    std::string text(1, v < 0 ? '-' : ' ');
    const double magnitude = std::fabs(static_cast<double>(static_cast<float>(v)));
    // The game prints whole numbers every turn; below 10^7 they are plain digits.
    if (magnitude < 1e7 && magnitude == std::floor(magnitude)) {
        return text + std::to_string(static_cast<long>(magnitude));
    }
    const Decimal d = toDecimal(magnitude);
    const int n = static_cast<int>(d.digits.size());
    const int e = d.exponent;

    if (e >= -7 && e <= 7 && n + e <= kDigits) {
        if (n + e >= 1) {
            const int whole = n + e;
            if (whole >= n) {
                text += d.digits;
                text.append(static_cast<std::size_t>(whole - n), '0');
            } else {
                text += d.digits.substr(0, static_cast<std::size_t>(whole));
                text += '.';
                text += d.digits.substr(static_cast<std::size_t>(whole));
            }
        } else {
            text += '.';
            text.append(static_cast<std::size_t>(-(n + e)), '0');
            text += d.digits;
        }
        return text;
    }

    text += d.digits[0];
    if (n > 1) {
        text += '.';
        text += d.digits.substr(1);
    }
    const int shown = e + n - 1;
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", shown < 0 ? '-' : '+', shown < 0 ? -shown : shown);
    return text + exponent;
}

}  // namespace con
