#pragma once
// The levels the mixer's bus strips and the Program meter draw, read from the model on every
// meter redraw.
#include "audio/AudioBus.h"
#include "audio/StereoMeter.h"
#include "ui/mixer/model/InputMeterReadings.h"

namespace velmorant {

class AppState;

struct MixerBusReading {
    /// The bus's level now, asked on every meter redraw: Program's level store for the master,
    /// the running switcher's bus meter for A and B, silence without one.
    static StereoMeter::Reading reading(AudioBus bus, const AppState& state);
    /// Program's level from its level store.
    static StereoMeter::Reading programReading(const AppState& state);
    /// The inputs' meters of the running switcher, read through `state` (which must outlive them).
    static InputMeterReadings inputMeters(const AppState& state);
};

}  // namespace velmorant
