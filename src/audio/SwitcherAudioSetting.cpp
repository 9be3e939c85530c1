#include "audio/SwitcherAudioSetting.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

bool SwitcherAudioSetting::isPlain() const {
    const bool flatEQ = !eq.isOn || std::all_of(eq.bandsDB.begin(), eq.bandsDB.end(), [](double g) { return g == 0; });
    return channel == AudioChannelMode::stereo && trimDB == 0 && delayMs == 0 && balance == 0 && flatEQ &&
           compressor.ratio <= 1.001 && !gate.isOn;
}

float SwitcherAudioSetting::faderGain(double gainDB) {
    if (!(gainDB > -60)) return 0;
    return std::pow(10.0f, float(std::min(gainDB, 10.0)) / 20.0f);
}

float SwitcherAudioSetting::linearGain() const { return muted ? 0.0f : faderGain(gainDB); }

}  // namespace velmorant
