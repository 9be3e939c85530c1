#pragma once
// The one path of every pan, zoom, span choice and buffer fit of the timeline. Up Next is
// computed, not stored, so an operation that changes it first turns it into an equal window the
// operator has taken over (`leaveUpNext`). Writes the model's timeline fields and the
// interaction's edges, each only when it changes; holds nothing between calls. Main thread.
#include <QObject>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

#include "ui/timeline/model/TimelineFraming.h"

class QWheelEvent;

namespace velmorant {

class Clocks;
class DelayEditsModel;
class OperatorActions;
class ReplayActionsModel;
class TimelineInteraction;
struct TimelineFramingInputs;

/// What one scroll event asks for: a pan by frames or one zoom step (or nothing).
struct TimelineScroll {
    std::optional<int64_t> panFrames;
    std::optional<double> zoomFactor;
    bool operator==(const TimelineScroll&) const = default;
};

/// Mostly horizontal: a pan by the frames the content moved under the fingers (precise deltas
/// are points, line deltas 8 points a line), truncated towards zero. Mostly vertical: one zoom
/// step of 1.1 per event while Ctrl is held, else nothing.
TimelineScroll mapScroll(double dx, double dy, bool precise, bool ctrlHeld, double pxPerFrame);

/// A wheel event's deltas: points when the device reports them, else lines (120 eighths of a
/// degree each).
struct ScrollDelta {
    double dx = 0, dy = 0;
    bool precise = false;
};
ScrollDelta scrollDelta(const QWheelEvent& event);

/// A pinch's magnification built from its steps, reported only once it moved by 0.01 or more.
class PinchMagnification {
public:
    static constexpr double minimumChange = 0.01;
    /// An incremental step (a native zoom gesture's value): magnification × (1 + step).
    std::optional<double> step(double value);
    /// The total so far (a touch pinch's scale factor).
    std::optional<double> update(double total);
    void reset();
    double magnification() const { return magnification_; }

private:
    double magnification_ = 1, reported_ = 1;
};

class TimelineNavigator {
public:
    /// `actions` zooms and pans; `edits` holds the timeline fields it writes; a taken-over
    /// window centres the review frame of `replay` and `clocks` while reviewing; `framing`
    /// reads the model and `interaction` as the framing sees them, at each call.
    TimelineNavigator(OperatorActions& actions, DelayEditsModel& edits, const ReplayActionsModel& replay,
                      const Clocks& clocks, TimelineInteraction& interaction,
                      std::function<TimelineFramingInputs()> framing, TimelineFraming preference);

    /// Towards later frames for a positive count; never past the held frames.
    void pan(int64_t frames);
    /// Above 1 narrows the window; a factor that is not above 0 is ignored.
    void zoom(double factor);
    /// A span in seconds, held within 2…1800 (2 for one that is not a number).
    void setWindow(double seconds);
    /// Shows all footage held: a live buffer keeps moving with live, an archive goes to Latest.
    void fitBuffer();
    /// Turns Up Next into a taken-over window of `spanSeconds` (none: the same span, ending where
    /// Up Next ends, for a pan to follow).
    void leaveUpNext(std::optional<double> spanSeconds);

    /// One change of a pinch: the span becomes the span at its start ÷ `magnification`.
    /// `lastMode` and `sceneSpanSeconds` are of the window last laid out.
    void pinchChanged(double magnification, TimelineFramingMode lastMode, double sceneSpanSeconds);
    void pinchEnded();
    /// The canvas's scroll event.
    void scroll(double dx, double dy, bool precise, bool ctrlHeld, double pxPerFrame);
    /// A zoom request: "factor" (a number) zooms, then "fitBuffer" (true) fits.
    void perform(const QVariantMap& request);

private:
    OperatorActions& actions_;
    DelayEditsModel& edits_;
    const ReplayActionsModel& replay_;
    const Clocks& clocks_;
    TimelineInteraction& interaction_;
    std::function<TimelineFramingInputs()> framing_;
    TimelineFraming preference_;
};

/// The menu's requests to the visible timeline: a zoom by a factor or a fit of the buffer, as
/// one application-wide signal carrying "factor" (a number) or "fitBuffer" (true).
class TimelineZoomRequest : public QObject {
    Q_OBJECT
public:
    static constexpr const char* name = "VelmorantTimelineZoomRequest";
    static TimelineZoomRequest& shared();

    static void post(double factor);
    static void postFitBuffer();

Q_SIGNALS:
    void requested(const QVariantMap& request);
};

}  // namespace velmorant
