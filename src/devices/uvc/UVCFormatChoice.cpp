/*
 * Translates between the formats a camera lists and the capture formats offered to the operator,
 * and picks the closest camera mode for a request by adding up penalties, lowest total first. The
 * functions are pure and keep nothing between calls. DeliveredRateCheck is the exception: it
 * counts pictures from the first one it is given, gives one verdict and then stays silent until
 * reset().
 */
#include "devices/uvc/UVCFormatChoice.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace velmorant::UVCFormatChoice {

namespace {
constexpr int minimumWidth = 320;
constexpr int minimumHeight = 240;
// The weights rank the criteria: a wrong rate and compression together cost 11, still far below
// the 100 for a wrong size, and a wrong rate outweighs compression.
constexpr int sizePenalty = 100;
constexpr int compressionPenalty = 1;
constexpr int ratePenalty = 10;
constexpr double rateTolerance = 0.05;
constexpr int64_t rateCheckDelayNanos = 2'000'000'000;

// A request of 29.97 fits a fixed 30 fps mode, being 0.03 away. A request of 59.94 does not fit a
// fixed 60 fps mode, being 0.06 away and below 59.95, but it does fit a range from 30 to 60.
bool rateFits(const UvcFrameRateRange& range, double fps) {
    return std::fabs(range.maxFrameRate - fps) < rateTolerance ||
           (fps >= range.minFrameRate - rateTolerance && fps <= range.maxFrameRate + rateTolerance);
}

// Gives "30" for 30.0 and "29.97" for 30000/1001.
std::string wholeOrTwoDecimals(double fps) {
    if (std::fabs(fps - std::round(fps)) < 0.0005) return fmt::format("{}", int64_t(std::llround(fps)));
    return fmt::format("{:.2f}", fps);
}
}  // namespace

VideoColorspace colorspaceForHeight(int64_t height) {
    if (height < 720) return VideoColorspace::rec601;
    if (height <= 1080) return VideoColorspace::rec709;
    return VideoColorspace::rec2020;
}

CaptureFormat captureFormat(int64_t width, int64_t height, FrameRate rate) {
    CaptureFormat format;
    format.width = width;
    format.height = height;
    format.frameRate = rate;
    format.scanMode = ScanMode::progressive;
    format.pixelFormat = CapturePixelFormat::yuv422_8bit;
    format.colorspace = colorspaceForHeight(height);
    return format;
}

std::vector<CaptureFormat> supportedFormats(const std::vector<UvcFormat>& formats) {
    std::vector<CaptureFormat> out;
    std::vector<std::string> ids;
    for (const auto& format : formats) {
        if (format.width < minimumWidth || format.height < minimumHeight) continue;
        for (const auto& range : format.ranges) {
            CaptureFormat candidate = captureFormat(format.width, format.height, FrameRate::fromFps(range.maxFrameRate));
            std::string id = candidate.id();
            // captureFormat() drops the camera's own encoding, so an uncompressed and a
            // Motion-JPEG mode of the same size and rate end in one entry.
            if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
            ids.push_back(std::move(id));
            out.push_back(candidate);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const CaptureFormat& a, const CaptureFormat& b) {
        if (a.height != b.height) return a.height > b.height;
        if (a.width != b.width) return a.width > b.width;
        return a.frameRate.fps() > b.frameRate.fps();
    });
    return out;
}

std::optional<Chosen> pickDeviceFormat(const std::vector<UvcFormat>& formats, const CaptureConfiguration& configuration,
                                       const std::optional<UvcFormat>& current, MediaTime storedDuration) {
    const CaptureFormat& wanted = configuration.format;
    const double fps = wanted.frameRate.fps();
    std::optional<Chosen> best;
    int bestScore = 0;
    // For 1920x1080 at 60 fps, a Motion-JPEG mode of that size and rate scores 1, an uncompressed
    // 1080-line mode limited to 30 fps scores 10 and an uncompressed 1280x720 mode at 60 fps
    // scores 100, so Motion-JPEG is taken.
    for (const auto& format : formats) {
        for (const auto& range : format.ranges) {
            const bool fits = rateFits(range, fps);
            int score = 0;
            if (format.width != wanted.width || format.height != wanted.height) score += sizePenalty;
            if (UvcFourcc::isMotionJPEG(format.fourcc)) score += compressionPenalty;
            if (!fits) score += ratePenalty;
            // An equal score does not replace the earlier find, so the camera's own order breaks
            // ties. The test of `best` lets the first candidate in, as bestScore has no meaning
            // until then.
            if (best && score >= bestScore) continue;
            bestScore = score;
            // When the rate fits, the requested duration is applied and not the camera's nominal
            // one; otherwise the shortest duration of the range, its fastest rate.
            best = Chosen{format, fits ? wanted.frameRate.frameDurationTime() : range.minFrameDuration};
        }
    }
    // Without format detection the best score stands even if the size is wrong. A total below 100
    // means the size matched. An empty format list leaves `best` empty, and so is the result
    // unless detection is on and `current` is known.
    if (!configuration.autoDetectFormat || (best && bestScore < sizePenalty)) return best;
    if (!current) return best;
    MediaTime duration = current->ranges.empty() ? storedDuration : current->ranges.front().minFrameDuration;
    return Chosen{*current, duration};
}

FrameRate nearestStandardRate(double fps) {
    // The first two in the order 24, then 23.98 only when 24 is not strictly nearer.
    const FrameRate order[] = {FrameRate(1, 24),   FrameRate(1001, 24000), FrameRate(1, 25), FrameRate(1001, 30000),
                               FrameRate(1, 30),   FrameRate(1, 50),       FrameRate(1001, 60000), FrameRate(1, 60)};
    FrameRate pick = std::fabs(order[0].fps() - fps) < std::fabs(order[1].fps() - fps) ? order[0] : order[1];
    // The comparison is strict, so a tie keeps the earlier entry: 40 fps lies as far from 30 as
    // from 50 and yields 30.
    for (size_t i = 2; i < std::size(order); ++i)
        if (std::fabs(order[i].fps() - fps) < std::fabs(pick.fps() - fps)) pick = order[i];
    return pick;
}

std::optional<DeliveredRateCheck::Switch> DeliveredRateCheck::check(int64_t nowNanos, const CaptureFormat& format) {
    if (done_) return std::nullopt;
    if (!start_) {
        // The first picture only sets the origin and is not counted, so count_ is the number of
        // intervals: 50 intervals in 2 s measure exactly 25 fps.
        start_ = nowNanos;
        count_ = 0;
        return std::nullopt;
    }
    ++count_;
    const int64_t elapsed = nowNanos - *start_;
    if (elapsed < rateCheckDelayNanos) return std::nullopt;
    // Set before the result is judged, so a rate that leads to no switch also ends the check.
    done_ = true;
    const double measured = double(count_) / (double(elapsed) / 1e9);
    const double nominal = format.frameRate.fps();
    // With 30 announced and 25 measured the deviation is 16.7 %, which goes on to the next test;
    // 55 measured against 60 is 8.3 % and ends here.
    if (std::fabs(measured - nominal) / nominal <= 0.15) return std::nullopt;
    const FrameRate pick = nearestStandardRate(measured);
    // A measurement far from every standard rate changes nothing: 20 fps is nearest to 23.98 but
    // about 17 % off, so the announced format stays.
    if (std::fabs(pick.fps() - measured) / pick.fps() >= 0.1) return std::nullopt;
    CaptureFormat switched = captureFormat(format.width, format.height, pick);
    std::string warning = fmt::format("UVC delivers {:.2f} fps, not {}; switching to {}", measured,
                                      wholeOrTwoDecimals(nominal), switched.standardName());
    return Switch{switched, std::move(warning)};
}

}  // namespace velmorant::UVCFormatChoice
