#pragma once
// A stereo peak meter shared between an audio thread that records block peaks and the
// interface that reads it at display rate. The shown level falls 20 dB per second after the
// last loud block; the highest peak of the last two seconds is held beside it. Times are host
// media-clock seconds (CLOCK_MONOTONIC), the same clock for writer and reader.
#include <mutex>
#include <vector>

namespace velmorant {

class StereoMeter {
public:
    /// Linear amplitudes, 1.0 being full scale and 0 silence.
    struct Reading {
        float left = 0;
        float right = 0;
        float peakLeft = 0;
        float peakRight = 0;
        bool operator==(const Reading&) const = default;
    };

    StereoMeter() { holds_.reserve(expectedHolds); }
    StereoMeter(const StereoMeter&) = delete;
    StereoMeter& operator=(const StereoMeter&) = delete;

    /// Records one block's (left, right) peak at `now`. Allocates only when more than 256
    /// blocks fall within two seconds.
    void record(float left, float right, double now);
    /// The level decayed to `now` and the highest peaks recorded within two seconds of it.
    Reading reading(double now) const;

private:
    struct Hold {
        double at;
        float left;
        float right;
    };

    static constexpr double holdSeconds = 2.0;
    /// Two seconds of blocks at rates up to 128 per second fit without growing the history.
    static constexpr size_t expectedHolds = 256;

    mutable std::mutex lock_;
    float levelLeft_ = 0;
    float levelRight_ = 0;
    double at_ = 0;
    std::vector<Hold> holds_;
};

}  // namespace velmorant
