/*
 * Turns a clip's stored numbers into short display strings, each function a plain calculation that
 * keeps no state. The inclusive frame count is the base: the length in seconds is derived from it,
 * and the format line prints it beside the rate. Rates are checked before either division, so an
 * unusable one ends as an empty optional or the dash.
 */
#include "ui/playlists/model/ClipTexts.h"

#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "capture/TimeFormatter.h"

namespace velmorant::ClipTexts {

namespace {
// Both members serve as divisors, timescale for the length and duration for the rate, so both must
// be at least 1.
bool usableRate(const FrameRate& rate) { return rate.duration >= 1 && rate.timescale >= 1; }
}  // namespace

std::string status(int64_t clips, int64_t exporting) {
    std::vector<std::string> parts;
    if (clips > 0) parts.push_back(clips == 1 ? std::string("1 clip") : fmt::format("{} clips", clips));
    if (exporting > 0) parts.push_back(fmt::format("{} exporting", exporting));
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += " · ";
        text += part;
    }
    return text;
}

int64_t frameCount(const ReplayClip& clip) {
    // Sidecar numbers: their difference may not fit in 64 bits, which would be undefined.
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    constexpr int64_t least = std::numeric_limits<int64_t>::min();
    int64_t span = 0;
    // The subtraction overflows only for operands of opposite sign, so comparing them tells which
    // limit to hold the result at.
    if (__builtin_sub_overflow(clip.outFrame, clip.inFrame, &span)) return clip.outFrame > clip.inFrame ? most : least;
    // Adding the inclusive frame to this span would itself overflow.
    if (span == most) return most;
    return span + 1;
}

std::optional<double> durationSeconds(const ReplayClip& clip) {
    if (!usableRate(clip.frameRate)) return std::nullopt;
    // Converted to double before multiplying, so a huge count cannot overflow: 250 frames at 1/25
    // give 10 s.
    return double(frameCount(clip)) * double(clip.frameRate.duration) / double(clip.frameRate.timescale);
}

std::string duration(const ReplayClip& clip) {
    const auto seconds = durationSeconds(clip);
    return seconds ? TimeFormatter::hmsTenths(*seconds) : std::string(none);
}

std::string rate(const FrameRate& rate) {
    if (!usableRate(rate)) return none;
    const double r = double(rate.timescale) / double(rate.duration);
    const double whole = std::round(r);  // halves away from zero
    // 30000/1001 is 0.03 away from 30 and prints "29.97", while 25/1 prints "25".
    if (std::abs(r - whole) < 0.0005) return fmt::format("{}", int64_t(whole));
    return fmt::format("{:.2f}", r);
}

std::string formatLine(const ReplayClip& clip) {
    return fmt::format("{} × {} {}{} · {} frames · {}", clip.format.width, clip.format.height,
                       velmorant::marker(clip.format.scanMode), rate(clip.frameRate), frameCount(clip),
                       TimeFormatter::bytes(clip.byteSize));
}

std::string marker(const ReplayClip& clip) { return clip.markerLabel ? *clip.markerLabel : std::string(none); }

std::string input(const ReplayClip& clip) { return clip.sourceName + " · " + clip.inputName; }

std::string compactSecondLine(const ReplayClip& clip) { return clip.markerLabel ? *clip.markerLabel : input(clip); }

}  // namespace velmorant::ClipTexts
