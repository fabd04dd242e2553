#include "server/limits.hpp"

#include <algorithm>

namespace server {

bool KeyRate::admit(double now, std::size_t count) {
    if (last_ >= 0) tokens_ = std::min(burst_, tokens_ + std::max(0.0, now - last_) * perSecond_);
    last_ = now;
    if (static_cast<double>(count) > tokens_) return false;
    tokens_ -= static_cast<double>(count);
    return true;
}

bool ConnectionCounter::admit(const std::string& address) {
    std::size_t& open = open_[address];
    if (open >= perAddress_) {
        if (open == 0) open_.erase(address);
        return false;
    }
    ++open;
    return true;
}

void ConnectionCounter::release(const std::string& address) {
    const auto it = open_.find(address);
    if (it == open_.end()) return;
    if (--it->second == 0) open_.erase(it);
}

std::size_t ConnectionCounter::count(const std::string& address) const {
    const auto it = open_.find(address);
    return it == open_.end() ? 0 : it->second;
}

}  // namespace server
