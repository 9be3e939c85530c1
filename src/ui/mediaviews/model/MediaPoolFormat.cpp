#include "ui/mediaviews/model/MediaPoolFormat.h"

#include <cmath>

#include <fmt/format.h>

#include "format/ByteCount.h"
#include "format/UIFormat.h"

namespace velmorant::MediaPoolFormat {

std::string clock(double seconds) {
    // 2^63: the first double that a signed 64-bit count no longer holds. The test runs before
    // any conversion, which would be undefined beyond it.
    constexpr double beyondCount = 9'223'372'036'854'775'808.0;
    if (!(seconds >= 0)) return UIFormat::clock(0);  // negative, −∞ and NaN
    const double rounded = std::round(seconds);
    if (rounded >= beyondCount) return "--:--";  // +∞ too
    return UIFormat::clock(int64_t(rounded));
}

std::optional<std::string> frameRate(double fps) {
    // Beyond a million frames a second the value is no frame rate but a damaged probe.
    constexpr double largestRate = 1'000'000;
    if (!(fps > 0) || !(fps <= largestRate)) return std::nullopt;
    const double hundredths = std::round(fps * 100) / 100;
    if (hundredths == std::floor(hundredths)) return fmt::format("{:.0f} fps", hundredths);
    return fmt::format("{:.2f} fps", hundredths);
}

std::string kindTitle(MediaKind kind) {
    switch (kind) {
        case MediaKind::video: return "Video";
        case MediaKind::image: return "Image";
        case MediaKind::audio: return "Sound";
    }
    return "Video";
}

std::string details(const MediaAsset& asset) {
    std::string text = asset.kind == MediaKind::image ? "Still" : clock(asset.duration);
    auto add = [&](const std::string& part) { text += " \u00B7 " + part; };
    if (asset.width > 0) add(fmt::format("{} \u00D7 {}", asset.width, asset.height));
    if (asset.kind != MediaKind::image) {
        if (auto rate = frameRate(asset.frameRate)) add(*rate);
        add(asset.hasAudio ? "Audio" : "No audio");
    }
    if (asset.byteSize > 0) add(UIFormat::byteCount(asset.byteSize));
    return text;
}

std::string spoken(const MediaAsset& asset) {
    std::string kind = kindTitle(asset.kind);
    for (char& c : kind) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string text = asset.name + ", " + kind;
    if (asset.kind != MediaKind::image) text += ", " + UIFormat::spokenDuration(asset.duration);
    if (asset.missing) text += ", missing";
    if (asset.isFavorite) text += ", favorite";
    return text;
}

}  // namespace velmorant::MediaPoolFormat
