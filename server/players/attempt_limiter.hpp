// How often logins and registrations may be tried: at most `perWindow`
// attempts in any `windowSeconds`, counted apart for each key (an address,
// a name). Old keys are forgotten as their windows pass, so memory stays
// bounded by the attempts of one window.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>

namespace server {

class AttemptLimiter {
public:
    AttemptLimiter(std::size_t perWindow, double windowSeconds) : perWindow_(perWindow), window_(windowSeconds) {}
    // Counts an attempt at `now` (seconds); false, and nothing counted,
    // when the key has had its share of this window.
    bool admit(const std::string& key, double now);
    std::size_t keys() const { return attempts_.size(); }

private:
    void forget(double now);

    std::size_t perWindow_;
    double window_;
    std::map<std::string, std::deque<double>> attempts_;
    double lastSweep_ = 0;
};

}  // namespace server
