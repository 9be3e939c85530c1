#pragma once
// The texts the clips pane shows of a clip and of the clip list, worked out from plain values so
// that tables test them directly. Every figure comes from the sidecar, so none is trusted: a
// frame rate with a zero or negative member, or frame numbers whose difference leaves 64 bits,
// read "—" or are held before any conversion to an integer.
#include <cstdint>
#include <optional>
#include <string>

#include "clips/ReplayClip.h"

namespace velmorant::ClipTexts {

/// What stands for a figure that cannot be worked out.
inline constexpr const char* none = "—";

/// "1 clip", "3 clips", "2 exporting", "4 clips · 2 exporting"; empty for no clips and no exports.
std::string status(int64_t clips, int64_t exporting);

/// outFrame − inFrame + 1, held inside 64 bits (an out frame before the in frame gives 0 or less).
int64_t frameCount(const ReplayClip& clip);
/// The clip's length in seconds; none when the rate has a member below 1.
std::optional<double> durationSeconds(const ReplayClip& clip);
/// `TimeFormatter::hmsTenths` of the length, or "—".
std::string duration(const ReplayClip& clip);
/// The rate after the scan letter: "25", "29.97", "23.98"; "—" when the rate has a member below 1.
std::string rate(const FrameRate& rate);
/// "1920 × 1080 p25 · 250 frames · 1.50 GB".
std::string formatLine(const ReplayClip& clip);
/// The marker label, or "—".
std::string marker(const ReplayClip& clip);
/// "<source> · <input>".
std::string input(const ReplayClip& clip);
/// The compact layout's second line: the marker label when there is one, else the input.
std::string compactSecondLine(const ReplayClip& clip);

}  // namespace velmorant::ClipTexts
