#pragma once
// The texts of a media asset that every media view shows the same way.
#include <optional>
#include <string>

#include "media/MediaAsset.h"

namespace velmorant::MediaPoolFormat {

/// Whole seconds, rounded half away from zero: "m:ss" below an hour, "h:mm:ss" from an hour on
/// (hours not limited). Negative, NaN and −∞ read "0:00"; +∞ and anything beyond a 64-bit
/// count of seconds read "--:--".
std::string clock(double seconds);
/// "25 fps", "29.97 fps" (two decimals, rounded half away from zero, unless whole); none for a
/// rate that is not positive, not a number, or beyond a million frames a second.
std::optional<std::string> frameRate(double fps);
/// "1:02:03 · 1920 × 1080 · 29.97 fps · Audio · 1.2 GB": the list layout's line under the name.
std::string details(const MediaAsset& asset);
/// The accessibility label: "<name>, video, one minute, five seconds, missing, favorite".
std::string spoken(const MediaAsset& asset);
/// "Video", "Image", "Sound".
std::string kindTitle(MediaKind kind);

}  // namespace velmorant::MediaPoolFormat
