/*
 * Turns a frame count and a rational rate into text, taking seconds as duration / timescale *
 * frames; both functions turn away a field below 1 before dividing.
 */
#include "ui/delay/model/ReplayHeading.h"

#include <cmath>

#include "format/UIFormat.h"

namespace velmorant {

std::string rateText(const FrameRate& rate) {
    if (rate.duration < 1 || rate.timescale < 1) return "\u2014";
    const double q = double(rate.timescale) / double(rate.duration);
    const double m = std::round(q);
    // A rate within 0.0005 of a whole number prints as that integer; 30000/1001 lies about 0.03
    // below 30, so it keeps two decimals.
    if (std::abs(q - m) < 0.0005) return std::to_string(static_cast<long long>(m));
    return UIFormat::fixed(q, 2);
}

ReplayHeading replayHeading(int64_t frames, const FrameRate& rate) {
    if (rate.duration < 1 || rate.timescale < 1)
        return {"\u2014", "unknown", std::to_string(frames) + " frames at \u2014 fps"};
    const double s = double(rate.duration) / double(rate.timescale) * double(frames);
    return {UIFormat::duration(s), UIFormat::spokenDuration(s),
            std::to_string(frames) + " frames at " + rateText(rate) + " fps = " + UIFormat::fixed(s, 4) + " s"};
}

}  // namespace velmorant
