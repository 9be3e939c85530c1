#pragma once
// A picture and a sound packet on the Program bus. Copies share pixels and sample bytes.
#include <cstdint>
#include <optional>

#include "base/MediaTime.h"
#include "base/PixelBuffer.h"
#include "capture/CaptureAudioPacket.h"
#include "capture/CaptureFormat.h"
#include "program/ProgramSource.h"

namespace velmorant {

struct ProgramFrame {
    PixelBufferRef pixelBuffer;
    /// `pixelFormat` says how the buffer is laid out.
    CaptureFormat format;
    /// Host-clock time at which the picture entered the bus (not its capture time).
    MediaTime hostTime;
    /// The source that submitted it; for a transition picture, the source switched to.
    ProgramSource source = ProgramSource::live;
    /// The recorded frame number shown; absent for media pictures and for pictures the clock makes.
    std::optional<int64_t> frameIndex;
    /// Made by the compositor (mixes, faded pictures) or by the clock (black).
    bool isComposited = false;
    std::optional<double> presentedAt;
};

struct ProgramAudio {
    /// As the source submitted it.
    CaptureAudioPacket packet;
    /// Always the source on Program.
    ProgramSource source = ProgramSource::live;
    /// Host-clock time at which the bus passed it on.
    MediaTime hostTime;
};

}  // namespace velmorant
