#include "ui/mixer/model/MixerBusReading.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/SwitcherMeters.h"
#include "audio/MeterLevelStore.h"
#include "ui/mixer/model/MixerStripRules.h"

namespace velmorant {

StereoMeter::Reading MixerBusReading::programReading(const AppState& state) {
    const auto snapshot = state.meters.programStore()->value();
    return velmorant::programReading(snapshot.levels);
}

StereoMeter::Reading MixerBusReading::reading(AudioBus bus, const AppState& state) {
    if (bus == AudioBus::master) return programReading(state);
    const auto& services = state.services.get();
    StereoMeter* meter = services ? services->busMeter(bus) : nullptr;
    return meter ? meter->reading(meterNow()) : StereoMeter::Reading{};
}

}  // namespace velmorant
