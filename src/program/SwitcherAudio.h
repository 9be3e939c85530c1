#pragma once
// Conversions between device sound (interleaved integer PCM at any rate and channel count) and
// Program sound (48 kHz interleaved stereo 32-bit float). Stateless; a stereo block of n floats
// holds n / 2 frames (an odd last float is ignored). `packet`, the way back to integer PCM,
// lives in the capture library, where the recorders of switcher inputs reach it too.
#include <cstdint>
#include <span>
#include <vector>

#include "base/MediaTime.h"
#include "capture/CaptureAudioPacket.h"
#include "capture/SwitcherAudioPacket.h"

namespace velmorant::SwitcherAudio {

constexpr int64_t programSampleRate = 48000;

/// The packet as 48 kHz stereo float. 16-, 24- (3-byte) and 32-bit samples are read at their
/// own width (any other depth as 32-bit); mono is doubled, further channels are dropped; frames
/// the data does not hold stay silent. Another positive rate is resampled linearly to the
/// exact length rate × frames. A channel or frame count of 0 or less gives an empty block.
std::vector<float> stereoFloat(const CaptureAudioPacket& packet);
/// The same into `out`, reusing its capacity (`scratch` holds the pre-resampling block).
void stereoFloat(const CaptureAudioPacket& packet, std::vector<float>& out, std::vector<float>& scratch);

/// From `from` Hz to `to` Hz by linear interpolation to round(to × frames / from) frames. Fewer
/// than 2 frames or equal rates return the input.
std::vector<float> resample(std::span<const float> samples, int64_t from, int64_t to);

/// To `target` frames by linear interpolation; the first and last frames are kept. Fewer than
/// 2 frames, a target below 2 or the same length return the input.
std::vector<float> stretch(std::span<const float> samples, int64_t target);
/// `input` (≥ 2 frames) into all of `output` (≥ 2 frames) by the same interpolation.
void stretchInto(std::span<const float> input, std::span<float> output);

/// Every sample above 0.9 in magnitude is bent towards 1.0 (0.9 + 0.1 × tanh((|x| − 0.9) / 0.1),
/// sign kept); the rest are untouched.
void softLimit(std::span<float> samples);

}  // namespace velmorant::SwitcherAudio
