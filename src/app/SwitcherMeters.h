#pragma once
// The running switcher's meters as the interface reads them on each redraw: one look-up under
// the switcher's lock, then the meter's own lock. Without services, without a running switcher
// or for an input it does not run, there is nothing to read.
#include <memory>

#include "audio/AudioBus.h"
#include "audio/StereoMeter.h"
#include "base/Uuid.h"

namespace velmorant {

class AppServices;
class AppState;
class StripMeters;
class Switcher;

/// The switcher device the engines run, when they run one.
Switcher* runningSwitcher(AppServices* services);
/// The meters of the switcher input `id`, or none.
std::shared_ptr<StripMeters> switcherStripMeters(const AppState& state, const Uuid& id);
/// Seconds on the host media clock, the clock the meters record on.
double meterNow();
/// The input's level before (`pre`) or after its strip, at `now`; silence when there is nothing
/// to read.
StereoMeter::Reading switcherInputReading(const AppState& state, const Uuid& id, bool pre, double now);
/// The compressor's gain reduction of the input in dB; 0 when there is nothing to read.
double switcherInputGainReduction(const AppState& state, const Uuid& id);
/// The level of the switcher's bus `bus` at `now`, from its bus meter; silence when there is
/// nothing to read.
StereoMeter::Reading switcherBusReading(const AppState& state, AudioBus bus, double now);

}  // namespace velmorant
