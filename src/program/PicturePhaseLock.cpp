#include "program/PicturePhaseLock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmorant {

namespace {

/// Weight of each new picture in the smoothed phase.
constexpr double smoothing = 0.1;
/// Below this length of the smoothed vector the arrivals have no steady phase.
constexpr double steadiness = 0.5;
/// The lead never moves the line further than this from the sound's: 35 ms, which leaves sound
/// and pictures within what viewers take as in sync, and never less than a frame and a quarter.
constexpr double furthestSeconds = 0.035;
constexpr double furthestFrames = 1.25;

}  // namespace

double PicturePhaseLock::furthest(double period) { return std::max(furthestFrames * period, furthestSeconds); }

void PicturePhaseLock::moveLater(double period) {
    if (period > 0 && lead_ + period <= furthest(period)) lead_ += period;
}

bool PicturePhaseLock::moveEarlier(double period) {
    if (!(period > 0) || lead_ - period < -furthest(period)) return false;
    lead_ -= period;
    return true;
}

void PicturePhaseLock::taken(double line, double arrival, double period) {
    if (!(period > 0) || !std::isfinite(line) || !std::isfinite(arrival)) return;
    const double angle = 2 * std::numbers::pi * (line - arrival) / period;
    // From nothing, so that the phase takes a few pictures to become steady: a first picture
    // that waited in the queue (from before a switch) does not set it alone.
    cosine_ += (std::cos(angle) - cosine_) * smoothing;
    sine_ += (std::sin(angle) - sine_) * smoothing;
    if (std::hypot(cosine_, sine_) < steadiness) return;
    // The mean wait of a picture past the line, modulo a period; the line belongs half a
    // period past the arrivals: of the leads that put it there, the one nearest the current,
    // which moves the line past no picture.
    const double wait = std::atan2(sine_, cosine_) / (2 * std::numbers::pi) * period;
    double lead = period / 2 - wait;
    lead += period * std::round((lead_ - lead) / period);
    const double bound = furthest(period);
    while (lead > bound) lead -= period;
    while (lead < -bound) lead += period;
    lead_ = lead;
}

}  // namespace velmorant
