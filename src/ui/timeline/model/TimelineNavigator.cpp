/*
 * Turns scrolls, pinches, menu requests and direct calls into writes of the timeline's right edge,
 * span and follow flags. Each operation that depends on the framing reads it afresh through the
 * callback, and one that finds Up Next goes through leaveUpNext before it changes the window. A
 * live window keeps its right edge in the edits model, an archive's in the interaction object, and
 * customTracksLive tells whether a live window moves on with live. Spans pass through clampedSpan
 * before this code stores them.
 */
#include "ui/timeline/model/TimelineNavigator.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayRules.h"
#include "control/OperatorActions.h"
#include "ui/timeline/model/TimelineInteraction.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant {

namespace {

constexpr double zoomStep = 1.1;
/// The base of a pinch whose start was not seen.
constexpr double fallbackPinchBase = 60;

double clampedSpan(double seconds) {
    // std::clamp hands a NaN back unchanged, so it is caught first; an infinite span clamps
    // normally.
    if (std::isnan(seconds)) return ReplayRules::minimumTimelineZoom;
    return std::clamp(seconds, ReplayRules::minimumTimelineZoom, ReplayRules::maximumTimelineZoom);
}

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    // Addition overflows only when both signs agree, so the sign of b tells which end was passed.
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

/// Seconds of the closed window `range`'s width (upper − lower frames).
double widthSeconds(FrameRange range, const FrameRate& rate) {
    return double(range.upperBound - range.lowerBound) * TimelineViewport::secondsPerFrame(rate);
}

}  // namespace

TimelineScroll mapScroll(double dx, double dy, bool precise, bool ctrlHeld, double pxPerFrame) {
    if (!std::isfinite(dx) || !std::isfinite(dy)) return {};
    // A tie counts as horizontal, so an event with no movement ends in the pan branch and gives
    // nothing.
    if (std::abs(dx) >= std::abs(dy)) {
        const double scale = std::isfinite(pxPerFrame) ? std::max(pxPerFrame, 0.0001) : 0.0001;
        // Three lines to the left at 2 points a frame: 3 × 8 / 2 pans 12 frames towards later
        // footage.
        const double frames = std::trunc(-dx * (precise ? 1 : 8) / scale);
        // The bound of 9.0e18 lies just inside the int64 range, which keeps the cast defined.
        const int64_t n = std::isfinite(frames) ? int64_t(std::clamp(frames, -9.0e18, 9.0e18)) : 0;
        if (n == 0) return {};
        return {n, std::nullopt};
    }
    if (!ctrlHeld) return {};
    // The two factors are reciprocal, so one step up and one step down cancel.
    return {std::nullopt, dy > 0 ? zoomStep : 1 / zoomStep};
}

ScrollDelta scrollDelta(const QWheelEvent& event) {
    const QPoint pixels = event.pixelDelta();
    if (!pixels.isNull()) return {double(pixels.x()), double(pixels.y()), true};
    const QPoint angle = event.angleDelta();
    return {angle.x() / 120.0, angle.y() / 120.0, false};
}

std::optional<double> PinchMagnification::step(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // Steps multiply: 0.005 twice gives 1.005, which is held back, then 1.010025, which is
    // reported.
    return update(magnification_ * (1 + value));
}

std::optional<double> PinchMagnification::update(double total) {
    if (!std::isfinite(total) || total <= 0) return std::nullopt;
    magnification_ = total;
    // The change is measured from the last reported value, not the last one seen, so a slow pinch
    // adds up until it passes the threshold.
    if (std::abs(total - reported_) < minimumChange) return std::nullopt;
    reported_ = total;
    return total;
}

void PinchMagnification::reset() { magnification_ = reported_ = 1; }

TimelineNavigator::TimelineNavigator(OperatorActions& actions, DelayEditsModel& edits, const ReplayActionsModel& replay,
                                     const Clocks& clocks, TimelineInteraction& interaction,
                                     std::function<TimelineFramingInputs()> framing, TimelineFraming preference)
    : actions_(actions),
      edits_(edits),
      replay_(replay),
      clocks_(clocks),
      interaction_(interaction),
      framing_(std::move(framing)),
      preference_(preference) {}

void TimelineNavigator::leaveUpNext(std::optional<double> spanSeconds) {
    const TimelineFramingInputs in = framing_();
    if (TimelineViewport::modeOf(in, preference_) != TimelineFramingMode::upNext) return;
    const std::optional<FrameRange> upNext = TimelineViewport::upNextRange(in);
    if (!upNext) return;
    const double current = widthSeconds(*upNext, in.frameRate);
    const double wanted = spanSeconds ? (std::isnan(*spanSeconds) ? ReplayRules::minimumTimelineZoom : *spanSeconds)
                                      : current;
    const double span = clampedSpan(wanted);
    // Stops when zooming out would shrink the window: with Up Next at 2000 s and 2200 s wanted,
    // the clamp gives 1800 s, so Up Next stays. A wanted span equal to the current one also
    // changes nothing.
    if (spanSeconds && span <= current && current <= wanted) return;
    const int64_t frames = in.frameRate.frames(span);
    const int64_t live = in.liveFrame.value_or(0), oldest = in.oldestFrame.value_or(0);
    const int64_t program = *in.programFrame;
    int64_t target = upNext->upperBound;
    if (spanSeconds) {
        const std::optional<int64_t> review = clocks_.reviewFrame();
        if (replay_.isReviewing() && review) {
            // The right edge lies half a span after the review frame: frame 1000 with 600 frames
            // gives 1300.
            target = *review + frames / 2;
        } else {
            // Program stands a tenth of the span from the left: at frame 1000 with 600 frames the
            // window runs from 940 to 1540. If live is at 1570 the span still holds both, so the
            // edge moves on to 1570.
            target = program + (9 * frames) / 10;
            if (frames >= live - program && live > target) target = live;
        }
    }
    const int64_t right = std::min(std::max(target, oldest), live);
    edits_.timelineRightEdge.set(right);
    // Uses the target before clamping: one at or past live means that the window should move with
    // live.
    interaction_.setCustomTracksLive(target >= live);
    edits_.timelineFollowsLive.set(false);
    edits_.timelineZoomSeconds.set(span);
}

void TimelineNavigator::zoom(double factor) {
    if (std::isnan(factor) || factor <= 0) return;
    const TimelineFramingInputs in = framing_();
    if (TimelineViewport::modeOf(in, preference_) == TimelineFramingMode::upNext) {
        if (const auto upNext = TimelineViewport::upNextRange(in)) {
            leaveUpNext(widthSeconds(*upNext, in.frameRate) / factor);
            return;
        }
    }
    actions_.zoomTimeline(factor);
}

void TimelineNavigator::setWindow(double seconds) {
    const double span = clampedSpan(seconds);
    const TimelineFramingInputs in = framing_();
    // Without an Up Next window to take over, the span is kept all the same, as a zoom keeps it.
    if (TimelineViewport::modeOf(in, preference_) == TimelineFramingMode::upNext && TimelineViewport::upNextRange(in)) {
        leaveUpNext(span);
        return;
    }
    edits_.timelineZoomSeconds.set(span);
}

void TimelineNavigator::fitBuffer() {
    const TimelineFramingInputs in = framing_();
    const std::optional<FrameRange> held = in.archiveRange ? in.archiveRange : in.availableRange;
    if (!held) return;
    // The range includes both ends, hence the extra frame.
    const double seconds =
        double(held->upperBound - held->lowerBound + 1) * TimelineViewport::secondsPerFrame(in.frameRate);
    // Latest ends 6 % of the span past the newest frame: this span shows all that is held with
    // half a second to spare, for an archive as for live footage.
    const double span = clampedSpan(seconds / 0.94 + 0.5);
    if (!in.archiveRange) {
        edits_.timelineFollowsLive.set(false);
        interaction_.setCustomTracksLive(true);
    } else {
        interaction_.setArchiveRightEdge(std::nullopt);
        edits_.timelineFollowsLive.set(true);
    }
    edits_.timelineZoomSeconds.set(span);
}

void TimelineNavigator::pan(int64_t frames) {
    if (frames == 0) return;
    leaveUpNext(std::nullopt);
    // Read again, because leaveUpNext may just have changed the fields behind the framing.
    const TimelineFramingInputs in = framing_();
    const int64_t live = in.liveFrame.value_or(0);
    if (!in.archiveRange) {
        if (interaction_.customTracksLive()) {
            interaction_.setCustomTracksLive(false);
            // While the window tracked live its stored edge was not kept up, so it is set to live
            // before the pan is handed on.
            edits_.timelineRightEdge.set(live);
        }
        actions_.panTimeline(frames);
        return;
    }
    interaction_.setCustomTracksLive(false);
    const int64_t oldest = in.oldestFrame.value_or(0);
    const int64_t start = in.followsLive ? live : in.archiveRightEdge.value_or(live);
    const int64_t edge = std::max(oldest, saturatingAdd(start, frames));
    interaction_.setArchiveRightEdge(std::min(edge, live));
    // With live at 1000 and the edge at 900, a pan of 150 gives 1050: the stored edge is 1000 and
    // the window follows live again.
    edits_.timelineFollowsLive.set(edge >= live);
}

void TimelineNavigator::pinchChanged(double magnification, TimelineFramingMode lastMode, double sceneSpanSeconds) {
    if (!std::isfinite(magnification) || magnification <= 0) return;
    if (!interaction_.magnifyBase) {
        // The base is fixed at the first change of a pinch. Out of Up Next it is the span last
        // laid out, since the stored zoom does not describe that window.
        if (lastMode != TimelineFramingMode::upNext) {
            interaction_.magnifyBase = edits_.timelineZoomSeconds();
        } else {
            leaveUpNext(sceneSpanSeconds / magnification);
            interaction_.magnifyBase = sceneSpanSeconds;
        }
    }
    const double base = std::isfinite(*interaction_.magnifyBase) ? *interaction_.magnifyBase : fallbackPinchBase;
    // Each change divides the base, not the previous span: from 60 s, 1.5 gives 40 s and then 2
    // gives 30 s, with no error building up.
    edits_.timelineZoomSeconds.set(clampedSpan(base / magnification));
}

void TimelineNavigator::pinchEnded() { interaction_.magnifyBase.reset(); }

void TimelineNavigator::scroll(double dx, double dy, bool precise, bool ctrlHeld, double pxPerFrame) {
    const TimelineScroll action = mapScroll(dx, dy, precise, ctrlHeld, pxPerFrame);
    if (action.panFrames) pan(*action.panFrames);
    if (action.zoomFactor) zoom(*action.zoomFactor);
}

void TimelineNavigator::perform(const QVariantMap& request) {
    if (const auto factor = request.find(QStringLiteral("factor")); factor != request.end()) {
        bool ok = false;
        const double value = factor->toDouble(&ok);
        if (ok) zoom(value);
    }
    if (const auto fit = request.find(QStringLiteral("fitBuffer")); fit != request.end()) {
        // Only a real boolean counts; a number 1 does not fit the buffer.
        if (fit->typeId() == QMetaType::Bool && fit->toBool()) fitBuffer();
    }
}

TimelineZoomRequest& TimelineZoomRequest::shared() {
    static TimelineZoomRequest request;
    return request;
}

void TimelineZoomRequest::post(double factor) {
    Q_EMIT shared().requested(QVariantMap{{QStringLiteral("factor"), factor}});
}

void TimelineZoomRequest::postFitBuffer() {
    Q_EMIT shared().requested(QVariantMap{{QStringLiteral("fitBuffer"), true}});
}

}  // namespace velmorant
