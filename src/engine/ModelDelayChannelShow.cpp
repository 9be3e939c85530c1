#include "engine/ModelDelayChannelShow.h"

#include <utility>

#include "app/DelayEditsModel.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "program/ProgramBus.h"

namespace velmorant {

ModelDelayChannelShow::ModelDelayChannelShow(const EngineModelLink& model, std::shared_ptr<const ProgramBus> bus,
                                             std::shared_ptr<const WaveformStore> waveforms, LiveFrame liveFrame)
    : model_(model), bus_(std::move(bus)), waveforms_(std::move(waveforms)), liveFrame_(std::move(liveFrame)) {}

FrameRate ModelDelayChannelShow::frameRate() const { return model_.recordingState.engine().frameRate; }

bool ModelDelayChannelShow::busOnDelay() const { return bus_->current() == ProgramSource::editedDelay; }

bool ModelDelayChannelShow::programOnDelay() const {
    return model_.programState.program().source == ProgramSource::editedDelay;
}

bool ModelDelayChannelShow::emergencyActive() const { return model_.delayEditsModel.isEmergencyActive(); }

std::optional<ReturnToLiveState::Method> ModelDelayChannelShow::returning() const {
    const std::optional<ReturnToLiveState>& progress = model_.delayEditsModel.returnToLiveProgress();
    if (!progress) return std::nullopt;
    return progress->method;
}

int64_t ModelDelayChannelShow::liveFrame() const { return liveFrame_(); }

const WaveformStore* ModelDelayChannelShow::waveforms() const { return waveforms_.get(); }

bool ModelDelayChannelShow::redoShown() const { return model_.programState.programDelay().canRedo; }

}  // namespace velmorant
