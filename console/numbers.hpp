// The numeric ground rules shared by the programs: the one random generator,
// its seeding from the time of day, rounding for console arguments and the
// printed form of a number. All of it is bit-exact: every game roll depends on it.
#pragma once

#include <cstdint>
#include <string>

namespace con {

// The 24-bit linear congruential generator. One per program run.
struct Rng {
    std::uint32_t x = 0x050000;
};

// Advances the generator one step and returns the new state / 2^24, in [0, 1).
double nextRandom(Rng& rng);

// R(n) = floor(nextRandom() * n): one step, also for n = 0 or n < 0.
double R(Rng& rng, double n);

struct TimeOfDay {
    int hour = 0;       // 0..23
    int minute = 0;     // 0..59
    int second = 0;     // 0..59
    int hundredth = 0;  // 0..99
};

// Seconds since midnight with hundredths, rounded to single precision.
float secondsSinceMidnight(const TimeOfDay& t);

// Replaces bits 8..23 of the state by w2 XOR w3 of t widened to a double.
void seedFromClock(Rng& rng, float t);

// Nearest whole number, ties to even, pulled into the 16-bit signed range.
std::int16_t roundToNearestEven(double v);

// roundToWhole for every value. The programs pass whole numbers for rows,
// columns and colours, several for each letter drawn: those skip the rounding.
inline std::int16_t roundToWhole(double v) {
    if (v >= -32768.0 && v <= 32767.0) {
        const auto whole = static_cast<std::int16_t>(v);
        if (whole == v) return whole;
    }
    return roundToNearestEven(v);
}

// The printed form of a number: sign place (space or '-'), then at most
// seven significant digits in plain or exponent notation.
std::string numberText(double v);

}  // namespace con
