#pragma once
// The levels the mixer's bus strips and the Program meter draw, read on every meter redraw:
// Program's from its level store, the running switcher's through the switcher queries.
#include "audio/AudioBus.h"
#include "audio/StereoMeter.h"
#include "base/WholeModelFor.h"
#include "ui/mixer/model/InputMeterReadings.h"

namespace velmorant {

class Meters;
class SwitcherQueries;

struct MixerBusReading {
    /// The bus's level now, asked on every meter redraw: Program's level store for the master,
    /// the running switcher's bus meter for A and B, silence without one.
    static StereoMeter::Reading reading(AudioBus bus, const SwitcherQueries& switcher, const Meters& meters);
    /// The same over a model that is both (the application's).
    template <class Model>
    static StereoMeter::Reading reading(AudioBus bus, const Model& model) {
        return reading(bus, model, model.meters);
    }
    /// Program's level from its level store.
    static StereoMeter::Reading programReading(const Meters& meters);
    /// The same from a model's meters.
    template <class Model>
        requires WholeModelFor<Model, Meters>
    static StereoMeter::Reading programReading(const Model& model) {
        return programReading(model.meters);
    }
    /// The inputs' meters of the running switcher, read through `switcher` (which must outlive them).
    static InputMeterReadings inputMeters(const SwitcherQueries& switcher);
};

}  // namespace velmorant
