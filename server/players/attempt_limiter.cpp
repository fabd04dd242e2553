/*
 * Keeps, for each key, the times of its admitted attempts, oldest first, and compares their number
 * with the limit once the aged ones are dropped.
 */
#include "server/players/attempt_limiter.hpp"

namespace server {

void AttemptLimiter::forget(double now) {
    for (auto it = attempts_.begin(); it != attempts_.end();) {
        std::deque<double>& times = it->second;
        while (!times.empty() && times.front() <= now - window_) times.pop_front();
        it = times.empty() ? attempts_.erase(it) : std::next(it);
    }
}

bool AttemptLimiter::admit(const std::string& key, double now) {
    if (now - lastSweep_ >= window_) {
        forget(now);
        lastSweep_ = now;
    }
    // Trimmed here too, since the sweep does not run on every call; with a 60 second window, an
    // attempt at 10 stops counting at exactly 70.
    std::deque<double>& times = attempts_[key];
    while (!times.empty() && times.front() <= now - window_) times.pop_front();
    if (times.size() >= perWindow_) return false;
    times.push_back(now);
    return true;
}

}  // namespace server
