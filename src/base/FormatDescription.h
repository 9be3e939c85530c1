#pragma once
// Format descriptions of sample streams, as movie tracks are made from them: one shared,
// immutable description per stream, carried by every `EncodedSample` of it.
#include <cstdint>
#include <memory>

#include "base/EncodedSample.h"

namespace velmorant {

/// The compressed pictures of one stream (the encoder's output format: codec, size, parameter sets).
using VideoFormatDescription = std::shared_ptr<const CodecDescription>;
/// Interleaved linear PCM: signed integers, little-endian, packed, one sample frame per packet.
using AudioFormatDescription = std::shared_ptr<const CodecDescription>;

/// A PCM description of `bitsPerChannel` 16, 24 or 32 with 1 to 64 channels at a positive sample
/// rate; otherwise null. `status` (when given) is 0 on success and a negative error code else.
AudioFormatDescription makePCMFormatDescription(int64_t sampleRate, int64_t channelCount, int64_t bitsPerChannel,
                                                int* status = nullptr);

/// Bytes of one sample frame of a PCM description: channels × (bits ÷ 8).
inline int64_t pcmBytesPerFrame(const CodecDescription& d) {
    return int64_t(d.channelCount) * (d.bitsPerSample / 8);
}

}  // namespace velmorant
