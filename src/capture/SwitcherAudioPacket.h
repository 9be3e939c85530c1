#pragma once
// Program sound (interleaved stereo float) as a device packet of integer PCM. The switcher
// uses it, and so do the recorders of its inputs, which sit below the switcher's library.
#include <span>

#include "base/MediaTime.h"
#include "capture/CaptureAudioPacket.h"

namespace velmorant::SwitcherAudio {

/// Stereo float as an integer PCM packet in `format`: left in channel 0, right in channel 1,
/// further channels silent; samples clamped to ±1 (NaN as 0) and scaled to ±32767 (16-bit),
/// ±8388607 (24-bit, 3 bytes) or ±2147483647 (32-bit). Any other depth has no packing: the
/// packet comes back with no frames and no data.
CaptureAudioPacket packet(std::span<const float> samples, const AudioFormat& format, MediaTime streamTime,
                          MediaTime hostTime);

}  // namespace velmorant::SwitcherAudio
