#pragma once
// A video frame rate as the exact duration of one frame: `duration` / `timescale` seconds.
// Both members are always at least 1; every way of making one enforces it.
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/MediaTime.h"

namespace velmorant {

struct FrameRate {
    int32_t duration = 1;
    int32_t timescale = 30;

    FrameRate() = default;
    /// A member below 1 logs "Invalid frame rate T/D; using 30 fps" and gives 1/30.
    FrameRate(int32_t duration, int32_t timescale);
    /// The nearest rate to a frames-per-second figure (snaps to the broadcast rates).
    static FrameRate fromFps(double fps);

    bool isValid() const { return duration >= 1 && timescale >= 1; }
    double fps() const { return double(timescale) / double(duration); }
    double seconds(int64_t forFrames) const;
    /// fps × seconds rounded half away from zero; 0 when not finite; clamped to ±2^62.
    int64_t frames(double forSeconds) const;
    /// Whole frames from `from` to `to`, rounded half away from zero; 0 when not numeric.
    int64_t frameDelta(const MediaTime& from, const MediaTime& to) const;
    /// The time of frame `frame` on this rate's timescale: frame × duration / timescale.
    MediaTime time(int64_t frame) const { return MediaTime::make(frame * duration, timescale); }
    MediaTime frameDurationTime() const { return MediaTime::make(duration, timescale); }
    /// "25", "29.97", "59.94", "23.98", "12.50".
    std::string displayName() const;

    bool operator==(const FrameRate& o) const { return duration == o.duration && timescale == o.timescale; }
};

/// The eight broadcast rates, in the order `fromFps` tests them.
extern const FrameRate broadcastFrameRates[8];

/// {"duration": D, "timescale": T}; reading repairs members below 1 as the constructor does
/// and throws JsonDecodeError for missing, non-integer or out-of-range members.
nlohmann::json toJson(const FrameRate& rate);
FrameRate frameRateFromJson(const nlohmann::json& json);

}  // namespace velmorant

template <>
struct std::hash<velmorant::FrameRate> {
    size_t operator()(const velmorant::FrameRate& r) const noexcept {
        return std::hash<int64_t>()((int64_t(r.duration) << 32) ^ uint32_t(r.timescale));
    }
};
