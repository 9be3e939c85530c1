#pragma once
// The pointer editing of the timeline canvas: the hit tests for removed ranges' edges and for
// markers, the one drag that serves every editing tool (a click is a drag that never moved), the
// hover that follows the frame under the pointer and owns the resize cursor, the trim guide's
// text, the cut menu's range, the thumbnails a window needs and the spoken marker jump. The
// gestures read the model and call its operations through `TimelineEditTarget`, so tests can
// record exactly what a gesture asked for. Main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPointF>

#include "app/InterfaceRecords.h"
#include "base/FrameRange.h"
#include "base/Uuid.h"
#include "capture/FrameRate.h"
#include "replay/ReplayMarker.h"
#include "timeline/EditTool.h"
#include "ui/timeline/model/TimelineSpeech.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant {

class TimelineInteraction;
struct TimelineScene;
struct TimelineTrim;

/// What the canvas's gestures read of the model and the operations they call on it.
class TimelineEditTarget {
public:
    virtual ~TimelineEditTarget() = default;

    /// The deck is in Vazaro focus (the sidebar shows the replay).
    virtual bool replayFocus() const = 0;
    virtual EditTool tool() const = 0;
    virtual std::optional<FrameRange> archiveRange() const = 0;
    virtual std::optional<FrameRange> availableRange() const = 0;
    virtual std::optional<int64_t> programFrame() const = 0;
    /// The program timeline's removed ranges, sorted and merged; empty without an edit list.
    virtual std::vector<HalfOpenFrameRange> removedRanges() const = 0;
    virtual std::vector<ReplayMarker> markers() const = 0;
    virtual std::optional<Uuid> selectedMarkerID() const = 0;
    virtual int64_t snapped(int64_t frame) const = 0;
    virtual FrameRate frameRate() const = 0;

    virtual void deckSeek(int64_t frame) = 0;
    virtual void reviewSeek(int64_t frame) = 0;
    virtual void selectRange(int64_t from, int64_t to) = 0;
    virtual void selectSegment(int64_t containing) = 0;
    virtual void blade(int64_t at) = 0;
    virtual void trimRemoval(HalfOpenFrameRange range, CutEdge edge, int64_t to) = 0;
    virtual void restoreRemoval(HalfOpenFrameRange range) = 0;
    virtual void selectMarker(const Uuid& id) = 0;
    virtual void jumpToMarker(int direction) = 0;

    // The deck operations of the canvas's actions for assistive technology.
    virtual void deckNudge(double seconds) = 0;
    virtual void deckSetIn() = 0;
    virtual void deckSetOut() = 0;
    virtual void deckGoTo() = 0;
    /// Why a blade cannot be made now: a title and a detail.
    virtual std::optional<std::pair<std::string, std::string>> bladeRefusal() const = 0;
    virtual void postRefusal(const std::string& title, const std::string& detail) = 0;
    virtual std::optional<int64_t> editCursor() const = 0;
    virtual bool hasEditDuration() const = 0;
    virtual void rippleDeleteSelection() = 0;
};

namespace TimelineHits {
/// The top of the canvas in which markers are hit: the ruler's 18 points plus the marker reach.
inline constexpr double markerZone(double markerHitRadius) { return 18 + markerHitRadius; }
inline constexpr double edgeReach = 5;

/// What the edge hit test reads of the model.
struct EdgeInputs {
    bool replayFocus = false;
    EditTool tool = EditTool::pointer;
    bool archiveOpen = false;
    std::optional<int64_t> programFrame;
    double markerHitRadius = 6;
};

/// The removed range whose edge lies within 5 points of `point`, with that edge. Only edges
/// Program has not reached are offered: a start while Program is before it, an end while
/// Program + 1 is before it. The nearest wins, the earlier on a tie. None in Vazaro focus, with
/// another tool than the pointer, with an archive open, in the marker zone or without Program.
std::optional<TimelineTrim> cutEdge(QPointF point, const TimelineGeom& geom, const EdgeInputs& in,
                                    const std::vector<HalfOpenFrameRange>& ranges);

/// The marker nearest `point` within `radius` points horizontally, the first on a tie; none
/// below the marker zone.
std::optional<ReplayMarker> marker(QPointF point, const TimelineGeom& geom, const std::vector<ReplayMarker>& markers,
                                   double radius);
}  // namespace TimelineHits

/// The drag, hover and context menu of the canvas. Holds no state of its own: what a gesture
/// remembers lives in the shared interaction.
class TimelineGestures {
public:
    /// Told to show (true) or take back (false) the left-right resize cursor; each show is
    /// answered by exactly one take-back.
    using CursorSink = std::function<void(bool resize)>;

    TimelineGestures(TimelineInteraction& interaction, TimelineEditTarget& target, CursorSink cursor)
        : interaction_(interaction), target_(target), cursor_(std::move(cursor)) {}

    double markerHitRadius = 6;

    /// A press (translation 0) or a move with the button held.
    void dragChanged(QPointF location, QPointF translation, const TimelineGeom& geom);
    /// The release; `alt` is the event's Alt modifier (the segment selection).
    void dragEnded(QPointF location, QPointF translation, const TimelineGeom& geom, bool alt);
    /// A drag whose release never came (a new press, the canvas hidden): forgets it without
    /// committing anything and takes back the resize cursor.
    void dragAbandoned();
    /// The pointer over the canvas (none: it left).
    void hover(std::optional<QPointF> location, const TimelineGeom& geom);

    /// The removed range the context menu at `frame` restores: the first one holding the frame,
    /// while some of it is yet to air. None in Vazaro focus or with an archive open.
    std::optional<HalfOpenFrameRange> restorableAt(std::optional<int64_t> frame) const;

    /// The frame under `x`, held to the archive's frames or else to the available ones.
    int64_t clampedFrame(double x, const TimelineGeom& geom) const;
    std::optional<TimelineTrim> cutEdge(QPointF point, const TimelineGeom& geom) const;
    std::optional<ReplayMarker> marker(QPointF point, const TimelineGeom& geom) const;

private:
    void setResizeCursor(bool on);

    TimelineInteraction& interaction_;
    TimelineEditTarget& target_;
    CursorSink cursor_;
};

/// The trim guide's label for the dragged edge at `to`: "Restore all" once nothing would stay
/// removed, else "Cut " and the duration that would.
std::string trimGuideText(const TimelineTrim& trim, int64_t to, const FrameRate& rate);

/// The thumbnails a scene asks for: everything outside `keep` cancelled, then `frames` (latest
/// first) requested.
struct TimelineThumbnailRequest {
    FrameRange keep;
    std::vector<int64_t> frames;
    bool operator==(const TimelineThumbnailRequest&) const = default;
};
/// The multiples of `step` inside `window` and `avail`; none when the two do not meet.
std::optional<TimelineThumbnailRequest> thumbnailRequest(FrameRange window, FrameRange avail, int64_t step);

/// What a jump to the previous (direction ≤ 0) or next marker says, from the selected marker
/// before and after the jump.
std::string markerJumpAnnouncement(int direction, const std::optional<Uuid>& before, const std::optional<Uuid>& after,
                                   const std::vector<ReplayMarker>& markers, const FrameRate& rate);

/// Carries out one of the canvas's named actions; "Latest Framing" goes to `selectFraming`.
void performTimelineAction(TimelineAction action, TimelineEditTarget& target,
                           const std::function<void(TimelineFraming)>& selectFraming);

/// Jumps to the neighbouring marker and says where it went, through the deck's speech queue.
void jumpToMarkerSpoken(TimelineEditTarget& target, int direction);

}  // namespace velmorant
