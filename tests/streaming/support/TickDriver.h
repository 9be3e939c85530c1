#pragma once
// Ticks a Program clock output in real time as the Program clock would: the given pictures in
// turn and a 1 kHz tone, at the given rate, from a thread of its own until destroyed.
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "program/ProgramClock.h"
#include "program/ProgramClockOutput.h"

namespace velmorant::test {

class TickDriver {
public:
    TickDriver(ProgramClockOutput& output, FrameRate rate, std::vector<PixelBufferRef> pictures)
        : output_(output), rate_(rate), pictures_(std::move(pictures)), thread_([this] { run(); }) {}
    ~TickDriver() {
        done_ = true;
        thread_.join();
    }
    int64_t ticks() const { return ticks_; }

private:
    void run() {
        const auto start = std::chrono::steady_clock::now();
        // Outputs here do not read the clock; an idle one stands in, never started.
        const auto idle = ProgramClock::create(rate_, nullptr);
        ProgramClock* clock = idle.get();
        for (int64_t n = 0; !done_; ++n) {
            std::this_thread::sleep_until(start + std::chrono::nanoseconds(int64_t(rate_.seconds(n) * 1e9)));
            ProgramTick tick;
            tick.number = n;
            tick.time = MediaTime::make(n * rate_.duration, rate_.timescale);
            tick.frameRate = rate_;
            tick.frame.emplace();
            tick.frame->pixelBuffer = pictures_[size_t(n) % pictures_.size()];
            tick.isNewFrame = true;
            const auto first = int64_t(std::floor(rate_.seconds(n) * 48'000));
            const auto next = int64_t(std::floor(rate_.seconds(n + 1) * 48'000));
            tick.audioSample = first;
            tick.audio.reserve(size_t(next - first) * 2);
            for (int64_t s = first; s < next; ++s) {
                const auto v = float(0.25 * std::sin(2 * M_PI * 1000.0 * double(s) / 48'000));
                tick.audio.push_back(v);
                tick.audio.push_back(v);
            }
            output_.didTick(*clock, tick);
            ticks_ = n + 1;
        }
    }

    ProgramClockOutput& output_;
    FrameRate rate_;
    std::vector<PixelBufferRef> pictures_;
    std::atomic<bool> done_{false};
    std::atomic<int64_t> ticks_{0};
    std::thread thread_;
};

}  // namespace velmorant::test
