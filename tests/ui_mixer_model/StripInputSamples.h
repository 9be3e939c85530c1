#pragma once
// The input strip the mixer strips' tests start from: input 2, "Cam", heard, with the given audio
// setting.
#include "audio/SwitcherAudioSetting.h"
#include "ui/mixer/model/MixerStripRules.h"

namespace velmorant {

inline MixerInputStripRules::Inputs cam(SwitcherAudioSetting audio = {}) {
    MixerInputStripRules::Inputs inputs;
    inputs.name = "Cam";
    inputs.number = 2;
    inputs.audio = audio;
    inputs.heard = true;
    return inputs;
}

}  // namespace velmorant
