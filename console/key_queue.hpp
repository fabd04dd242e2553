// The keyboard queue of the real terminal: keys in the order typed, up to a
// bound, so a flood of keys cannot grow the program without limit. A ring
// that grows only until it reaches the bound: a key's text is short enough
// to stay inside its string, so queueing and taking a key allocate nothing.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace con {

class KeyQueue {
public:
    // Far more than anyone types ahead; a flood beyond it loses its newest
    // keys, as a full PC keyboard buffer does, and the queued ones keep
    // their order.
    static constexpr std::size_t kCapacity = 4096;

    void push(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            ++arrived_;
            if (size_ == kCapacity) continue;
            if (size_ == ring_.size()) grow();
            ring_[(head_ + size_) % ring_.size()] = key;
            ++size_;
        }
    }

    // The oldest key, or the empty text.
    std::string take() {
        if (size_ == 0) return {};
        std::string key = std::move(ring_[head_]);
        head_ = (head_ + 1) % ring_.size();
        --size_;
        return key;
    }

    bool empty() const { return size_ == 0; }
    bool full() const { return size_ == kCapacity; }
    // Keys that arrived while the queue was full, all of them dropped.
    void arrivedWhileFull(std::size_t keys) { arrived_ += keys; }
    std::size_t size() const { return size_; }
    // Every key that has arrived, the dropped ones included: a wait for the
    // next key press counts on this, so it ends even while the queue is full.
    unsigned long arrived() const { return arrived_; }

private:
    // Doubles the ring, the oldest key first.
    void grow() {
        std::vector<std::string> bigger(ring_.empty() ? 16 : 2 * ring_.size());
        for (std::size_t i = 0; i < size_; ++i) bigger[i] = std::move(ring_[(head_ + i) % ring_.size()]);
        ring_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<std::string> ring_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    unsigned long arrived_ = 0;
};

}  // namespace con
