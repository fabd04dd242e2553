// The machine's two clocks: the monotonic one that tones and key timeouts
// are measured on, and the local time of day that seeds the game.
#pragma once

#include "console/numbers.hpp"

namespace con {

// Seconds on the monotonic clock, which no setting of the time of day moves;
// the C library reads it without a system call.
double monotonicSeconds();
// The local wall-clock time, to the hundredth of a second.
TimeOfDay localTimeOfDay();

}  // namespace con
