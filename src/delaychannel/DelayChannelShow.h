#pragma once
// What the delay channel's status tick and its edits read of the rest of the show: where
// Program is, the emergency and the return to live under way, the live frame, Program's
// recorded sound and what the operator is shown of the edit list. Told by the channel's owner;
// main thread only.
#include <cstdint>
#include <optional>

#include "capture/FrameRate.h"
#include "delay/ReturnToLiveState.h"

namespace velmorant {

class WaveformStore;

class DelayChannelShow {
public:
    virtual ~DelayChannelShow() = default;

    /// The show's frame rate, which the steering and the edits count seconds in.
    virtual FrameRate frameRate() const = 0;
    /// The Program bus shows the edited delay.
    virtual bool busOnDelay() const = 0;
    /// The show's Program source is the edited delay (what the pause catch-up goes by).
    virtual bool programOnDelay() const = 0;
    virtual bool emergencyActive() const = 0;
    /// The return to live under way, if any.
    virtual std::optional<ReturnToLiveState::Method> returning() const = 0;
    /// The recording's newest frame; −1 before the first.
    virtual int64_t liveFrame() const = 0;
    /// Program's recorded sound; none without it.
    virtual const WaveformStore* waveforms() const = 0;
    /// The operator is shown that an undone edit can be redone.
    virtual bool redoShown() const = 0;
};

}  // namespace velmorant
