#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// A fixed-size queue between exactly one producer thread and one consumer thread.
// Neither side locks or allocates, so the audio callback may use it.
template <typename T, std::size_t Capacity> class SpscQueue {
public:
    // Producer thread only. False when the queue is full; the item is then not queued.
    bool Push(const T& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t next = (tail + 1) % Size;
        if (next == head_.load(std::memory_order_acquire))
            return false;
        items_[tail] = item;
        tail_.store(next, std::memory_order_release);
        return true;
    }

    // Producer thread only. How many more items Push takes for certain: the consumer only ever
    // makes more room.
    std::size_t Room() const {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t head = head_.load(std::memory_order_acquire);
        return Capacity - (tail + Size - head) % Size;
    }

    // Consumer thread only. The oldest item, or nullptr when the queue is empty; it stays
    // queued until Pop.
    const T* Front() const {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return nullptr;
        return &items_[head];
    }

    // Consumer thread only. Drops the item Front gave.
    void Pop() { head_.store((head_.load(std::memory_order_relaxed) + 1) % Size, std::memory_order_release); }

private:
    static constexpr std::size_t Size = Capacity + 1;
    std::array<T, Size> items_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};
