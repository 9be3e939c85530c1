#pragma once
// Helpers of the end-to-end tests of the delayed Program: the test pattern small enough to run in
// real time, what the delayed Program showed (in order, as the delay engine reports it from its
// own queue), and one step of the coordinator's status and of the delay, whose timer the
// fixtures leave to the test.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/Connection.h"
#include "delay/ProgramDelayEngine.h"
#include "engine/EngineCoordinator.h"
#include "settings/AppSettings.h"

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

/// Sets the capture to the test pattern at 640 × 360 progressive 29.97 and returns it: a small
/// picture keeps the pattern in real time on a busy machine.
inline CaptureConfiguration smallPatternCapture(AppSettings& settings) {
    CaptureConfiguration configuration = settings.captureConfiguration();
    configuration.format.width = 640;
    configuration.format.height = 360;
    configuration.format.scanMode = ScanMode::progressive;
    configuration.format.frameRate = FrameRate{1001, 30000};
    settings.captureConfiguration.set(configuration);
    return configuration;
}

/// Publishes the coordinator's status and ticks its delay once, at the real clock's time.
inline void stepDelay(EngineCoordinator& coordinator) {
    coordinator.publishStatus();
    if (ProgramDelayEngine* delay = coordinator.delayEngine()) delay->queue().sync([delay] { delay->tick(); });
}

}  // namespace velmorant::test
