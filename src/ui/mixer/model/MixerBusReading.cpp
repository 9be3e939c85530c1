#include "ui/mixer/model/MixerBusReading.h"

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
    return switcherBusReading(state, bus, meterNow());
}

InputMeterReadings MixerBusReading::inputMeters(const AppState& state) {
    return {[&state](const Uuid& id, bool pre) { return switcherInputReading(state, id, pre, meterNow()); },
            [&state](const Uuid& id) { return switcherInputGainReduction(state, id); }};
}

}  // namespace velmorant
