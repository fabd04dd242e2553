// Building the square tables. Each one adds the next odd harmonics to the one
// before it; the sines come from one table of a cycle, since harmonic k at
// point i is the sine at point k * i of the cycle.
#include "square_tables.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sound {

namespace {

// The top of the band kept, of the sample rate: a little below half of it.
constexpr double kBandTop = 0.45;
// Successive tables hold about this many times the harmonics of the one
// before.
constexpr double kLadderStep = 1.19;

}  // namespace

SquareTables::SquareTables(int rate) : rate_(rate) {
    const int most = static_cast<int>(kBandTop * rate / 37.0) | 1;
    for (int k = 1; k <= most;) {
        harmonics_.push_back(k);
        const int next = static_cast<int>(k * kLadderStep);
        k = std::max(k + 2, next | 1);
    }
    std::vector<double> sine(kCycle);
    for (std::size_t i = 0; i < kCycle; ++i)
        sine[i] = std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / kCycle);
    std::vector<double> sum(kCycle, 0.0);
    tables_.reserve(harmonics_.size() * (kCycle + 1));
    int added = -1;
    for (int top : harmonics_) {
        for (int k = added + 2; k <= top; k += 2) {
            for (std::size_t i = 0; i < kCycle; ++i)
                sum[i] += sine[(static_cast<std::size_t>(k) * i) % kCycle] / k;
            added = k;
        }
        for (std::size_t i = 0; i <= kCycle; ++i)
            tables_.push_back(static_cast<float>(4.0 / std::numbers::pi * sum[i % kCycle]));
    }
}

const float* SquareTables::forFrequency(int frequency) const {
    if (frequency <= 0 || 2 * frequency >= rate_) return nullptr;
    const double fits = kBandTop * rate_ / frequency;
    const auto above = std::upper_bound(harmonics_.begin(), harmonics_.end(), fits,
                                        [](double f, int k) { return f < k; });
    const auto chosen = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, above - harmonics_.begin() - 1));
    return &tables_[chosen * (kCycle + 1)];
}

double SquareTables::at(const float* table, double phase) {
    const double x = phase * kCycle;
    const auto i = static_cast<std::size_t>(x);
    const double f = x - static_cast<double>(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

}  // namespace sound
