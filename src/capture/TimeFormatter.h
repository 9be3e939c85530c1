#pragma once
// Shared text forms of durations, timecodes, byte counts and wall-clock times, and the one
// conversion of a delay in seconds into frames.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Json.h"
#include "capture/FrameRate.h"

namespace velmorant {

namespace TimeFormatter {
/// "999 B", "2 KB", "1.50 GB" (decimal steps; two decimals from GB on).
std::string bytes(int64_t count);
/// "01:02:05"; negative and NaN give zero; hours are not wrapped.
std::string hms(double seconds);
/// "00:01:01.2".
std::string hmsTenths(double seconds);
/// SMPTE timecode; ";" before the frames for drop-frame 29.97 and 59.94; "--:--:--:--" for
/// rates below one frame per second.
std::string timecode(int64_t frames, const FrameRate& rate);
/// "1:05", "−1:06" (U+2212), "1:02:05".
std::string compactOffset(double seconds);

/// Wall-clock texts in the local time zone: "HH:mm:ss", "HH:mm:ss.S", "yyyy-MM-dd HH.mm.ss".
std::string clock(Date date);
std::string clockWithTenths(Date date);
std::string sessionStamp(Date date);
/// The local date and time of a text that begins with a `sessionStamp` ("2025-03-01 18.30.05",
/// whatever follows it); absent when it does not begin with one or names no real moment.
std::optional<Date> parseSessionStamp(std::string_view text);
}  // namespace TimeFormatter

namespace TimelineMath {
/// Frames for a delay in seconds (rounded half away from zero), never negative.
int64_t delayFrames(double seconds, const FrameRate& rate);
}  // namespace TimelineMath

}  // namespace velmorant
