#pragma once
// How a camera's format list becomes capture formats and back: the list offered to the
// operator, the camera format and frame duration that best fit a request, and the one-time
// check of the rate a camera really delivers.
#include <optional>
#include <string>
#include <vector>

#include "base/MediaTime.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureFormat.h"
#include "devices/uvc/UvcBackend.h"

namespace velmorant::UVCFormatChoice {

/// Below 720 lines Rec. 601, 720 to 1080 Rec. 709, above Rec. 2020.
VideoColorspace colorspaceForHeight(int64_t height);
/// Progressive 4:2:2 8-bit at this size and rate, colour space by height.
CaptureFormat captureFormat(int64_t width, int64_t height, FrameRate rate);

/// One format per size and range at the range's fastest rate, without formats narrower than
/// 320 or lower than 240, without repeats of a format id; greatest height, width, rate first.
std::vector<CaptureFormat> supportedFormats(const std::vector<UvcFormat>& formats);

/// The camera format and frame duration to apply.
struct Chosen {
    UvcFormat format;
    MediaTime frameDuration;
};

/// Scores every format and range against the request (size 100, Motion-JPEG 1, rate 10) and
/// keeps the first lowest. With format detection on and no format of the requested size, the
/// camera keeps `current` at the fastest rate of its first range (or `storedDuration`).
std::optional<Chosen> pickDeviceFormat(const std::vector<UvcFormat>& formats, const CaptureConfiguration& configuration,
                                       const std::optional<UvcFormat>& current, MediaTime storedDuration);

/// The broadcast rate nearest to `fps` (ties keep the earlier of the standard order).
FrameRate nearestStandardRate(double fps);

/// The one-time check of the delivered rate: fed every picture's host time, it answers once,
/// 2 s or more after the first picture, with the format to switch to when the camera delivers
/// a standard rate more than 15 % away from the announced one.
class DeliveredRateCheck {
public:
    struct Switch {
        CaptureFormat format;
        /// "UVC delivers 25.00 fps, not 30; switching to 1080p25".
        std::string warning;
    };
    void reset() { *this = DeliveredRateCheck(); }
    std::optional<Switch> check(int64_t nowNanos, const CaptureFormat& format);
    bool done() const { return done_; }

private:
    std::optional<int64_t> start_;
    int64_t count_ = 0;
    bool done_ = false;
};

}  // namespace velmorant::UVCFormatChoice
