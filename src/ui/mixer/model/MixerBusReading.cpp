/*
 * Picks the source of each meter reading: Program's level store for the master bus, the switcher
 * queries for the rest.
 */
#include "ui/mixer/model/MixerBusReading.h"

#include "app/SwitcherMeters.h"
#include "app/SwitcherQueries.h"
#include "audio/MeterLevelStore.h"
#include "audio/Meters.h"
#include "ui/mixer/model/MixerStripRules.h"

namespace velmorant {

StereoMeter::Reading MixerBusReading::programReading(const Meters& meters) {
    const auto snapshot = meters.programStore()->value();
    // The qualifier is needed because the member of the same name hides the free function.
    return velmorant::programReading(snapshot.levels);
}

StereoMeter::Reading MixerBusReading::reading(AudioBus bus, const SwitcherQueries& switcher, const Meters& meters) {
    if (bus == AudioBus::master) return programReading(meters);
    return switcher.switcherBusReading(bus, meterNow());
}

InputMeterReadings MixerBusReading::inputMeters(const SwitcherQueries& switcher) {
    // The clock is read inside the lambda, so each call measures at its own moment and not when
    // the meters were made.
    return {[&switcher](const Uuid& id, bool pre) { return switcher.switcherInputReading(id, pre, meterNow()); },
            [&switcher](const Uuid& id) { return switcher.switcherInputGainReduction(id); }};
}

}  // namespace velmorant
