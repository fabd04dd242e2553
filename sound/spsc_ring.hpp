// A fixed ring for one producer thread and one consumer thread, lock-free:
// each side owns one index and publishes it with release order.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace sound {

template <typename T, std::size_t N>
class SpscRing {
    static_assert(std::atomic<std::size_t>::is_always_lock_free);

public:
    // Producer side; false (and nothing queued) when the ring is full.
    bool push(const T& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == N) return false;
        slots_[tail % N] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side.
    std::optional<T> pop() {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
        T item = slots_[head % N];
        head_.store(head + 1, std::memory_order_release);
        return item;
    }

private:
    std::array<T, N> slots_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

}  // namespace sound
