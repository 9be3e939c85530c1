#pragma once
// The time-stretch stage in front of the Program bus: the delayed Program's sound plays faster
// or slower with its pitch kept. At normal speed (within the stretcher's tolerance) packets pass
// through untouched, unless the stretcher is still handing back to pass-through.
//
// `process` runs on whichever queue feeds the sound (one at a time); the ratio is the only state
// shared with other threads and is guarded by the stage's lock.
#include <functional>
#include <mutex>
#include <vector>

#include "capture/CaptureAudioPacket.h"
#include "replay/TimeStretcher.h"

namespace velmorant {

class VarispeedAudioStage {
public:
    /// The stretch ratio is clamped to this range before it reaches the stretcher.
    static constexpr double minimumRatio = 0.5;
    static constexpr double maximumRatio = 2.0;
    /// What stretched sound is handed on as: 48 kHz stereo, 32-bit integer PCM.
    static const AudioFormat format;

    using Sink = std::function<void(const CaptureAudioPacket&)>;
    explicit VarispeedAudioStage(Sink sink);

    /// Input frames consumed per output frame (above 1 plays faster); from any thread.
    double ratio() const;
    void setRatio(double ratio);

    /// Passes `packet` on to the sink, stretched to the current ratio; emits nothing while the
    /// stretcher has fewer than 2 samples ready.
    void process(const CaptureAudioPacket& packet);

private:
    Sink sink_;
    mutable std::mutex lock_;
    double ratio_ = 1.0;
    // Owned by the feeding queue.
    TimeStretcher stretcher_;
    std::vector<float> samples_, scratch_;
};

}  // namespace velmorant
