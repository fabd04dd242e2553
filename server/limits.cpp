#include "server/limits.hpp"

#include <algorithm>

namespace server {

bool KeyRate::admit(double now, std::size_t count) {
    // Until the first call last_ is negative and the bucket stays full. At 30 per second, half a
    // second gives back 15 tokens.
    if (last_ >= 0) tokens_ = std::min(burst_, tokens_ + std::max(0.0, now - last_) * perSecond_);
    last_ = now;
    if (static_cast<double>(count) > tokens_) return false;
    tokens_ -= static_cast<double>(count);
    return true;
}

bool ConnectionCounter::admit(const std::string& address) {
    if (full()) return false;
    std::size_t& open = open_[address];
    if (open >= perAddress_) {
        if (open == 0) open_.erase(address);
        return false;
    }
    ++open;
    ++total_;
    return true;
}

void ConnectionCounter::release(const std::string& address) {
    const auto it = open_.find(address);
    if (it == open_.end()) return;
    --total_;
    if (--it->second == 0) open_.erase(it);
}

std::size_t ConnectionCounter::count(const std::string& address) const {
    const auto it = open_.find(address);
    return it == open_.end() ? 0 : it->second;
}

bool RequestRate::admit(const std::string& address, double now) {
    forgetFull(now);
    auto it = buckets_.find(address);
    if (it == buckets_.end()) it = buckets_.emplace(address, KeyRate(perSecond_, burst_)).first;
    return it->second.admit(now, 1);
}

void RequestRate::forgetFull(double now) {
    // A bucket refills in burst / rate seconds; swept at most that often.
    const double refill = burst_ / perSecond_;
    if (now - lastSweep_ < refill) return;
    lastSweep_ = now;
    std::erase_if(buckets_, [now, refill](const auto& entry) { return now - entry.second.lastUse() >= refill; });
}

std::size_t connectionsWithin(std::size_t openFileLimit, std::size_t games) {
    // A game holds its terminal and its tone socket, and two more while it
    // starts; the database, its journal, the logs and the listener a few.
    constexpr std::size_t kPerGame = 3;
    constexpr std::size_t kServerOwn = 64;
    constexpr std::size_t kLeast = 16;
    const std::size_t reserved = kServerOwn + kPerGame * games;
    return openFileLimit > reserved + kLeast ? openFileLimit - reserved : kLeast;
}

}  // namespace server
