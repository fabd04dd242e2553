// The keyboard queue of the real terminal: keys in the order typed, up to a
// bound, so a flood of keys cannot grow the program without limit.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace con {

class KeyQueue {
public:
    // Far more than anyone types ahead; a flood beyond it loses its newest
    // keys, as a full PC keyboard buffer does, and the queued ones keep
    // their order.
    static constexpr std::size_t kCapacity = 4096;

    void push(std::vector<std::string> keys) {
        for (std::string& key : keys) {
            ++arrived_;
            if (keys_.size() < kCapacity) keys_.push_back(std::move(key));
        }
    }

    // The oldest key, or the empty text.
    std::string take() {
        if (keys_.empty()) return {};
        std::string key = std::move(keys_.front());
        keys_.pop_front();
        return key;
    }

    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    // Every key that has arrived, the dropped ones included: a wait for the
    // next key press counts on this, so it ends even while the queue is full.
    unsigned long arrived() const { return arrived_; }

private:
    std::deque<std::string> keys_;
    unsigned long arrived_ = 0;
};

}  // namespace con
