#pragma once
// The decisions behind the replay, review, marker, clip and timeline actions of the model, as
// plain functions of the values they read, so every rule and operator text can be checked
// without a model, services or an interface. `AppState` gathers the values and acts.
#include <cstdint>
#include <optional>
#include <string>

#include "base/FrameRange.h"
#include "base/Json.h"
#include "capture/FrameRate.h"
#include "replay/ReplayMarker.h"
#include "replay/ReplaySpeed.h"

namespace velmorant::ReplayRules {

// ---- Transport.

/// One step down the replay's reverse ladder; none at its end (reverse 4×).
std::optional<ReplaySpeed> shuttleReverse(ReplaySpeed current);
/// One step up the replay's forward ladder; none at its end (8×).
std::optional<ReplaySpeed> shuttleForward(ReplaySpeed current);
/// The review player's two-rung ladders: reverse 1× ↔ 2×, and 1× ↔ 2× forward.
ReplaySpeed reviewShuttleReverse(ReplaySpeed current);
ReplaySpeed reviewShuttleForward(ReplaySpeed current);

/// `frame` + `delta`, held at the ends of the 64-bit range instead of wrapping.
int64_t offsetFrame(int64_t frame, int64_t delta);

/// A frame rate to count with: `rate` itself, or 1 fps when a field is not positive (a
/// damaged recording must not divide by zero).
FrameRate usableRate(const FrameRate& rate);
/// The wall-clock date of `frame` of a series that started at `start`; none when the rate has
/// a field that is not positive. Dates beyond what a date holds are held at its ends.
std::optional<Date> frameDate(Date start, int64_t frame, const FrameRate& rate);

// ---- Markers.

struct MarkerStyle {
    const char* label;
    const char* colorHex;
};
/// The label and colour a new marker of `category` takes.
MarkerStyle markerStyle(MarkerCategory category);
/// "Goal", "Big Moment", …
const char* categoryTitle(MarkerCategory category);

// ---- Clips.

struct ClipRangeInputs {
    std::optional<int64_t> inPoint, outPoint;
    /// The replay head; used only without an In point.
    std::optional<int64_t> head;
    /// The frames that can be exported, both ends included.
    FrameRange available;
    /// As `FrameRate::frames` gives them: within ±2^62.
    /// As `FrameRate::frames` gives them: within ±2^62.
    int64_t preRollFrames = 0, postRollFrames = 0;
};
/// The frames (both ends included) a clip takes: between In and Out (either order), from In to
/// the newest frame, or the pre- and post-roll around the head, held within the available
/// frames; none when nothing of it is available.
std::optional<FrameRange> clipRange(const ClipRangeInputs& inputs);

// ---- Timeline framing.

inline constexpr double minimumTimelineZoom = 2, maximumTimelineZoom = 1800;
/// The zoom after dividing `current` by `factor`, held within 2…1800 s; none for a factor that
/// is not a finite number above 0 (the zoom stays).
std::optional<double> zoomedTimeline(double current, double factor);
/// The zoom that frames a recording of `seconds` whole with a margin: × 1.06 + 1, within
/// 2…1800 s; a length that is not a number gives the widest view.
double fittedTimelineZoom(double seconds);

struct TimelinePan {
    int64_t rightEdge = 0;
    bool followsLive = true;
    bool operator==(const TimelinePan&) const = default;
};
/// The right edge after panning by `delta` frames, kept between the oldest and the live frame
/// (each 0 when unknown); following live when it reaches live.
TimelinePan pannedTimeline(std::optional<int64_t> liveFrame, std::optional<int64_t> oldestFrame, bool followsLive,
                           int64_t rightEdge, int64_t delta);

// ---- Texts.

/// "45 s" below a minute (whole seconds, at least 1), else "1 h", "1 h 30 min", "59 min".
std::string footageAmount(double seconds);

}  // namespace velmorant::ReplayRules
