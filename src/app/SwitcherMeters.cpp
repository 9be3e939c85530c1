/*
 * Finds the meters of the running switcher and reads them, giving silence or zero when a link in
 * the chain is absent. Input readings go from the services to the switcher device to the strip's
 * meters, while bus readings ask the services directly. The `AppState` members at the end forward
 * to the free functions.
 */
#include "app/SwitcherMeters.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "audio/StripMeters.h"
#include "base/HostTime.h"
#include "program/Switcher.h"

namespace velmorant {

Switcher* runningSwitcher(AppServices* services) {
    // The cast gives null both for no device and for a device that is not a `Switcher`, so callers
    // need one test.
    return services ? dynamic_cast<Switcher*>(services->switcher()) : nullptr;
}

std::shared_ptr<StripMeters> switcherStripMeters(const AppState& state, const Uuid& id) {
    Switcher* device = runningSwitcher(state.services.get().get());
    return device ? device->meters(id) : nullptr;
}

double meterNow() { return HostTime::toSeconds(HostTime::now()); }

StereoMeter::Reading switcherInputReading(const AppState& state, const Uuid& id, bool pre, double now) {
    // The shared pointer held here keeps the meters alive through the reading, even if the
    // switcher drops the input meanwhile.
    const auto meters = switcherStripMeters(state, id);
    if (!meters) return {};
    return (pre ? meters->pre : meters->post).reading(now);
}

double switcherInputGainReduction(const AppState& state, const Uuid& id) {
    const auto meters = switcherStripMeters(state, id);
    return meters ? meters->gainReduction() : 0.0;
}

StereoMeter::Reading switcherBusReading(const AppState& state, AudioBus bus, double now) {
    const auto& services = state.services.get();
    StereoMeter* meter = services ? services->busMeter(bus) : nullptr;
    return meter ? meter->reading(now) : StereoMeter::Reading{};
}

StereoMeter::Reading AppState::switcherInputReading(const Uuid& id, bool pre, double now) const {
    // Without the namespace the name would find this member again, which does not take these
    // arguments.
    return velmorant::switcherInputReading(*this, id, pre, now);
}

double AppState::switcherInputGainReduction(const Uuid& id) const {
    return velmorant::switcherInputGainReduction(*this, id);
}

StereoMeter::Reading AppState::switcherBusReading(AudioBus bus, double now) const {
    return velmorant::switcherBusReading(*this, bus, now);
}

}  // namespace velmorant
