#pragma once
// The delay channel's view of the show, read from the model, the Program bus, the recording and
// the timeline's sound peaks: the frame rate, where Program is, the emergency and the return to
// live, the live frame and the edit figures shown. Main thread only.
#include <functional>
#include <memory>

#include "app/EngineModelLink.h"
#include "delaychannel/DelayChannelShow.h"

namespace velmorant {

class ProgramBus;

class ModelDelayChannelShow final : public DelayChannelShow {
public:
    /// The recording's newest frame; −1 before the first.
    using LiveFrame = std::function<int64_t()>;

    /// The model behind `model` must outlive this.
    ModelDelayChannelShow(const EngineModelLink& model, std::shared_ptr<const ProgramBus> bus,
                          std::shared_ptr<const WaveformStore> waveforms, LiveFrame liveFrame);

    FrameRate frameRate() const override;
    bool busOnDelay() const override;
    bool programOnDelay() const override;
    bool emergencyActive() const override;
    std::optional<ReturnToLiveState::Method> returning() const override;
    int64_t liveFrame() const override;
    const WaveformStore* waveforms() const override;
    bool redoShown() const override;

private:
    EngineModelLink model_;
    std::shared_ptr<const ProgramBus> bus_;
    std::shared_ptr<const WaveformStore> waveforms_;
    LiveFrame liveFrame_;
};

}  // namespace velmorant
