#pragma once
// One packet of interleaved PCM sound from a device. Copying shares the sample bytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/MediaTime.h"
#include "capture/CaptureFormat.h"

namespace velmorant {

struct CaptureAudioPacket {
    /// Interleaved PCM: per sample frame one sample per channel, each `format.bitDepth` bits wide.
    std::shared_ptr<const std::vector<uint8_t>> data;
    /// Sample frames in `data`.
    int64_t frameCount = 0;
    AudioFormat format;
    /// Time of the first sample frame on the device's clock (the pictures' stream clock).
    MediaTime streamTime;
    /// Host-clock time of the first sample frame.
    MediaTime hostTime;
    /// Position in seconds within a media file or network stream; may be filled in afterwards.
    std::optional<double> mediaTime;
};

}  // namespace velmorant
