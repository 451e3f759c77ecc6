// A byte ring between exactly one producer (the host's thread) and one
// consumer (the writer). Neither side ever waits or allocates: the producer
// asks how much room there is and drops what does not fit; the consumer
// takes what has been published.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

namespace rec {

class Ring {
public:
    // `capacity` is rounded up to a power of two.
    explicit Ring(std::size_t capacity) {
        std::size_t c = 64;
        while (c < capacity) c <<= 1;
        size_ = c;
        bytes_ = std::make_unique<std::uint8_t[]>(c);
    }

    std::size_t capacity() const { return size_; }
    // Producer: whether n bytes fit. The consumer's position is read again
    // only when the last one read leaves too little room, so the two sides
    // rarely touch each other's cache line.
    bool fits(std::size_t n) {
        const std::uint64_t head = head_.load(std::memory_order_relaxed);
        if (size_ - static_cast<std::size_t>(head - tailSeen_) >= n) return true;
        tailSeen_ = tail_.load(std::memory_order_acquire);
        return size_ - static_cast<std::size_t>(head - tailSeen_) >= n;
    }
    // Producer: copies n bytes in; the caller checked fits().
    void put(const void* data, std::size_t n) {
        const std::uint64_t head = head_.load(std::memory_order_relaxed);
        copyIn(head, data, n);
        head_.store(head + n, std::memory_order_release);
    }

    // Consumer: bytes ready to take.
    std::size_t ready() const {
        return static_cast<std::size_t>(head_.load(std::memory_order_acquire) -
                                        tail_.load(std::memory_order_relaxed));
    }
    // Consumer: copies n ready bytes out without taking them.
    void peek(void* out, std::size_t n) const {
        copyOut(tail_.load(std::memory_order_relaxed), out, n);
    }
    void take(std::size_t n) {
        tail_.store(tail_.load(std::memory_order_relaxed) + n, std::memory_order_release);
    }

private:
    void copyIn(std::uint64_t at, const void* data, std::size_t n) {
        const std::size_t i = static_cast<std::size_t>(at & (size_ - 1));
        const std::size_t first = n < size_ - i ? n : size_ - i;
        std::memcpy(bytes_.get() + i, data, first);
        std::memcpy(bytes_.get(), static_cast<const std::uint8_t*>(data) + first, n - first);
    }
    void copyOut(std::uint64_t at, void* out, std::size_t n) const {
        const std::size_t i = static_cast<std::size_t>(at & (size_ - 1));
        const std::size_t first = n < size_ - i ? n : size_ - i;
        std::memcpy(out, bytes_.get() + i, first);
        std::memcpy(static_cast<std::uint8_t*>(out) + first, bytes_.get(), n - first);
    }

    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    alignas(64) std::atomic<std::uint64_t> head_{0};
    std::uint64_t tailSeen_ = 0;  // the producer's last look at tail_
    alignas(64) std::atomic<std::uint64_t> tail_{0};
};

}  // namespace rec
