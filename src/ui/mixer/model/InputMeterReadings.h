#pragma once
// An input's meters as the audio settings pages read them on each redraw, handed in by whoever
// makes the pages (`MixerBusReading::inputMeters` reads them through the switcher queries).
#include <functional>

#include "audio/StereoMeter.h"
#include "base/Uuid.h"

namespace velmorant {

struct InputMeterReadings {
    /// The input's level now, before (`pre`) or after its strip; silence when there is nothing to read.
    std::function<StereoMeter::Reading(const Uuid& id, bool pre)> level;
    /// The compressor's gain reduction of the input in dB; 0 when there is nothing to read.
    std::function<double(const Uuid& id)> gainReduction;
};

}  // namespace velmorant
