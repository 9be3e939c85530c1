#pragma once
// A FIFO on one contiguous allocation: O(1) at both ends, no allocation once it has grown to
// its working size. Popped slots are reset so that they release what they referenced.
#include <cstddef>
#include <utility>
#include <vector>

namespace velmorant {

template <class T>
class RingBuffer {
public:
    explicit RingBuffer(size_t initialCapacity = 16) : slots_(roundUp(initialCapacity)) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    size_t capacity() const { return slots_.size(); }

    T& front() { return slots_[head_]; }
    const T& front() const { return slots_[head_]; }
    T& operator[](size_t i) { return slots_[(head_ + i) & (slots_.size() - 1)]; }
    const T& operator[](size_t i) const { return slots_[(head_ + i) & (slots_.size() - 1)]; }

    void push_back(T value) {
        if (count_ == slots_.size()) grow();
        slots_[(head_ + count_) & (slots_.size() - 1)] = std::move(value);
        ++count_;
    }
    void pop_front() {
        slots_[head_] = T{};
        head_ = (head_ + 1) & (slots_.size() - 1);
        --count_;
    }
    void clear() {
        while (count_ > 0) pop_front();
        head_ = 0;
    }

private:
    static size_t roundUp(size_t n) {
        size_t c = 1;
        while (c < n) c <<= 1;
        return c;
    }
    void grow() {
        std::vector<T> next(slots_.size() * 2);
        for (size_t i = 0; i < count_; ++i) next[i] = std::move((*this)[i]);
        slots_ = std::move(next);
        head_ = 0;
    }

    std::vector<T> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace velmorant
