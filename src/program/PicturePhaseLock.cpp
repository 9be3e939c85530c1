#include "program/PicturePhaseLock.h"

#include <cmath>
#include <numbers>

namespace velmorant {

namespace {

/// Weight of each new picture in the smoothed phase.
constexpr double smoothing = 0.1;
/// Below this length of the smoothed vector the arrivals have no steady phase.
constexpr double steadiness = 0.5;
/// The lead keeps between these many frames. Below none, a picture that comes with its sound
/// airs a tick after it; from one up, a tick before it.
constexpr double lowest = -0.75, highest = 1.25;

}  // namespace

void PicturePhaseLock::taken(double line, double arrival, double period) {
    if (!(period > 0) || !std::isfinite(line) || !std::isfinite(arrival)) return;
    const double angle = 2 * std::numbers::pi * (line - arrival) / period;
    // From nothing, so that the phase takes a few pictures to become steady: a first picture
    // that waited in the queue (from before a switch) does not set it alone.
    cosine_ += (std::cos(angle) - cosine_) * smoothing;
    sine_ += (std::sin(angle) - sine_) * smoothing;
    if (std::hypot(cosine_, sine_) < steadiness) return;
    // The mean wait of a picture past the line, modulo a period; the line belongs half a
    // period past the arrivals. A phase learnt anew takes the lead that does so nearest half a
    // frame, where a picture that comes with its sound belongs (it then airs on its sound's
    // tick). After that the lead follows the phase continuously, so that a lag that wanders
    // does not move the line by a frame, until it leaves its bounds.
    const double wait = std::atan2(sine_, cosine_) / (2 * std::numbers::pi) * period;
    double lead = period / 2 - wait;
    if (locked_) lead += period * std::round((lead_ - lead) / period);
    while (lead > highest * period) lead -= period;
    while (lead < lowest * period) lead += period;
    lead_ = lead;
    locked_ = true;
}

}  // namespace velmorant
