#pragma once
// One picture from a device. Copying a frame shares the pixel buffer; it never copies pixels.
#include <optional>
#include <string>
#include <vector>

#include "base/MediaTime.h"
#include "base/PixelBuffer.h"
#include "capture/CaptureFormat.h"
#include "capture/SwitcherInputFrame.h"

namespace velmorant {

struct CaptureFrame {
    /// The picture, in the layout that `format` names.
    PixelBufferRef pixelBuffer;
    CaptureFormat format;
    /// Presentation time on the device's own clock.
    MediaTime streamTime;
    MediaTime duration;
    /// Host-clock time of capture (see HostTime::toMediaTime).
    MediaTime hostTime;
    /// The device's hardware timestamp, where it reports one.
    std::optional<MediaTime> hardwareTime;
    /// False when delivered while the input carried no valid signal.
    bool hasValidSignal = true;
    std::optional<std::string> timecode;

    // The fields below may be filled in after the frame was made.

    /// Empty except for Program frames of the switcher.
    std::vector<SwitcherInputFrame> inputFrames;
    /// Presentation moment, in seconds, passed on by player-driven sources.
    std::optional<double> presentedAt;
    /// Position in seconds within the media file or network stream the picture was read from.
    std::optional<double> mediaTime;
};

}  // namespace velmorant
