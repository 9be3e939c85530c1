#include "replay/ReplayClock.h"

#include <cmath>

namespace velmorant {

namespace {

constexpr double epsilon = 0.000001;

// Frame numbers are far below the limits of int64; a position outside them (or not a number)
// is clamped instead of being undefined behaviour.
int64_t toFrame(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return int64_t(value);
}

}  // namespace

double ReplayClock::position(const MediaTime& hostTime) const {
    if (rate == 0) return anchorPosition;
    double fps = double(frameRate.timescale) / double(frameRate.duration);
    return anchorPosition + fps * ((hostTime - anchorHost).seconds() * rate);
}

int64_t ReplayClock::frame(const MediaTime& at) const {
    double p = position(at);
    return toFrame(rate < 0 ? std::ceil(p - epsilon) : std::floor(p + epsilon));
}

void ReplayClock::setRate(double newRate, const MediaTime& hostTime) {
    if (rate != 0) anchorPosition = position(hostTime);
    anchorHost = hostTime;
    rate = newRate;
}

void ReplayClock::skip(int64_t to, const MediaTime& hostTime) {
    double phase = 0;
    if (rate > 0) {
        double p = position(hostTime);
        phase = p - std::floor(p);
        if (phase >= 0.999) phase = 0.999;
        if (!(phase >= 0)) phase = 0;  // negative or not a number
    }
    anchorPosition = double(to) + phase;
    anchorHost = hostTime;
}

}  // namespace velmorant
