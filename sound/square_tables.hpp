// Band-limited square waves as tables of one cycle: the Fourier series of a
// square cut after the last odd harmonic below the top of the audible band,
// for a ladder of harmonic counts about a quarter octave apart. A pitch
// plays from the richest table whose harmonics all stay below that top, so
// nothing folds back past half the sample rate.
#pragma once

#include <cstddef>
#include <vector>

namespace sound {

class SquareTables {
public:
    explicit SquareTables(int rate);

    // The table for `frequency`, or nullptr when not even its fundamental
    // fits below half the sample rate.
    const float* forFrequency(int frequency) const;
    // The value at `phase` (cycles, 0 to 1) of a table: about +1 in the first
    // half cycle, -1 in the second.
    static double at(const float* table, double phase);

private:
    static constexpr std::size_t kCycle = 4096;

    int rate_;
    std::vector<int> harmonics_;  // highest odd harmonic of each table, rising
    std::vector<float> tables_;   // kCycle + 1 values per table (the last repeats the first)
};

}  // namespace sound
