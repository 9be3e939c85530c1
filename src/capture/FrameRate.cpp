#include "capture/FrameRate.h"

#include <cmath>

#include <fmt/format.h>

#include "base/Json.h"
#include "base/Rounding.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

const FrameRate broadcastFrameRates[8] = {FrameRate(1001, 24000), FrameRate(1, 24),    FrameRate(1, 25),
                                          FrameRate(1001, 30000), FrameRate(1, 30),    FrameRate(1, 50),
                                          FrameRate(1001, 60000), FrameRate(1, 60)};

FrameRate::FrameRate(int32_t d, int32_t t) : duration(d), timescale(t) {
    if (d < 1 || t < 1) {
        AppLog::shared().error(LogCategory::format,
                               [&] { return fmt::format("Invalid frame rate {}/{}; using 30 fps", t, d); });
        duration = 1;
        timescale = 30;
    }
}

FrameRate FrameRate::fromFps(double x) {
    for (const auto& rate : broadcastFrameRates)
        if (std::fabs(rate.fps() - x) < 0.01) return rate;
    double t;
    if (!std::isfinite(x)) t = 30000;
    else if (x >= 1) t = std::min(x, 1000.0) * 1000;
    else t = 1000;
    return FrameRate(1000, int32_t(std::round(t)));
}

double FrameRate::seconds(int64_t forFrames) const {
    return (double(duration) / double(timescale)) * double(forFrames);
}

int64_t FrameRate::frames(double forSeconds) const {
    return roundHalfAwayClamped(fps() * forSeconds, int64_t(1) << 62);
}

int64_t FrameRate::frameDelta(const MediaTime& from, const MediaTime& to) const {
    MediaTime d = to - from;
    if (!d.isNumeric()) return 0;
    if (d.timescale == timescale) {
        int64_t q = d.value / duration, r = d.value % duration;
        if (std::llabs(r) * 2 < int64_t(duration)) return q;
        return d.value >= 0 ? q + 1 : q - 1;
    }
    return roundHalfAwayClamped(fps() * d.seconds(), int64_t(1) << 62);
}

std::string FrameRate::displayName() const {
    double f = fps();
    double r = std::round(f);
    if (std::fabs(f - r) < 0.0005) return fmt::format("{}", int64_t(r));
    return fmt::format("{:.2f}", f);
}

nlohmann::json toJson(const FrameRate& rate) {
    return nlohmann::json{{"duration", rate.duration}, {"timescale", rate.timescale}};
}

FrameRate frameRateFromJson(const nlohmann::json& json) {
    return FrameRate(Json::int32At(json, "duration"), Json::int32At(json, "timescale"));
}

}  // namespace velmorant
