#pragma once
// What the delayed Program showed in an end-to-end test, in order, as the delay engine reports it
// from its own queue.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/Connection.h"
#include "delay/ProgramDelayEngine.h"

namespace velmorant::test {

class ShownFrames {
public:
    void watch(ProgramDelayEngine& delay) {
        connection_ = delay.connectFrameShown([this](int64_t frame) {
            std::lock_guard guard(lock_);
            frames_.push_back(frame);
        });
    }
    std::vector<int64_t> frames() const {
        std::lock_guard guard(lock_);
        return frames_;
    }
    /// How many of `frames` lie in from…<to.
    static size_t countIn(const std::vector<int64_t>& frames, int64_t from, int64_t to) {
        return size_t(std::count_if(frames.begin(), frames.end(), [&](int64_t f) { return f >= from && f < to; }));
    }

private:
    Connection connection_;
    mutable std::mutex lock_;
    std::vector<int64_t> frames_;
};

}  // namespace velmorant::test
