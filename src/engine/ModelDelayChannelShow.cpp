#include "engine/ModelDelayChannelShow.h"

#include <utility>

#include "app/AppState.h"
#include "program/ProgramBus.h"

namespace velmorant {

ModelDelayChannelShow::ModelDelayChannelShow(AppState& state, std::shared_ptr<const ProgramBus> bus,
                                             std::shared_ptr<const WaveformStore> waveforms, LiveFrame liveFrame)
    : state_(state), bus_(std::move(bus)), waveforms_(std::move(waveforms)), liveFrame_(std::move(liveFrame)) {}

FrameRate ModelDelayChannelShow::frameRate() const { return state_.engine().frameRate; }

bool ModelDelayChannelShow::busOnDelay() const { return bus_->current() == ProgramSource::editedDelay; }

bool ModelDelayChannelShow::programOnDelay() const { return state_.program().source == ProgramSource::editedDelay; }

bool ModelDelayChannelShow::emergencyActive() const { return state_.delayEditsModel.isEmergencyActive(); }

std::optional<ReturnToLiveState::Method> ModelDelayChannelShow::returning() const {
    const std::optional<ReturnToLiveState>& progress = state_.delayEditsModel.returnToLiveProgress();
    if (!progress) return std::nullopt;
    return progress->method;
}

int64_t ModelDelayChannelShow::liveFrame() const { return liveFrame_(); }

const WaveformStore* ModelDelayChannelShow::waveforms() const { return waveforms_.get(); }

bool ModelDelayChannelShow::redoShown() const { return state_.programDelay().canRedo; }

}  // namespace velmorant
