/*
 * Turns pointer events on the timeline canvas into requests to the edit target, and words the
 * texts that go with them. A press looks for a marker first, then for a cut edge, and otherwise
 * seeks or selects as the tool asks; what it finds is kept in the shared interaction, where later
 * moves and the release pick it up. The pointer's trims, marker clicks and blade cuts are carried
 * out on release, while seeks and range selections already happen during the drag. A drag
 * therefore has to finish with dragEnded or dragAbandoned, or its remembered state would steer the
 * next one.
 */
#include "ui/timeline/model/TimelineEditing.h"

#include <algorithm>
#include <cmath>

#include "app/ReplayRules.h"
#include "capture/TimeFormatter.h"
#include "control/DeckSpeech.h"
#include "delay/ProgramTimeline.h"
#include "format/UIFormat.h"
#include "ui/timeline/model/TimelineInteraction.h"
#include "ui/timeline/model/TimelineScene.h"

namespace velmorant {

namespace {

// The axes are tested separately: with a reach of 3, (2, 2) is still a click and (3, 0) is not.
bool moved(QPointF translation, double reach) {
    // A translation that is not a number counts as moved, so a broken event never reads as a click.
    return !(std::abs(translation.x()) < reach && std::abs(translation.y()) < reach);
}

}  // namespace

// ---- Hit tests.

std::optional<TimelineTrim> TimelineHits::cutEdge(QPointF point, const TimelineGeom& geom, const EdgeInputs& in,
                                                  const std::vector<HalfOpenFrameRange>& ranges) {
    if (in.replayFocus || in.tool != EditTool::pointer || in.archiveOpen) return std::nullopt;
    if (!(point.y() > markerZone(in.markerHitRadius)) || !in.programFrame || ranges.empty()) return std::nullopt;
    const int64_t program = *in.programFrame;
    std::optional<TimelineTrim> best;
    double bestDistance = edgeReach;
    bool found = false;
    const auto consider = [&](const HalfOpenFrameRange& range, CutEdge edge, int64_t frame) {
        const double distance = std::abs(geom.x(frame) - point.x());
        if (distance <= edgeReach && (!found || distance < bestDistance)) {
            best = TimelineTrim{range, edge};
            bestDistance = distance;
            found = true;
        }
    };
    for (const HalfOpenFrameRange& range : ranges) {
        // For a range 100…200, Program at 99 offers both edges, at 150 just the end, and at 199
        // neither, since 199 + 1 is no longer below 200.
        if (program < range.lowerBound) consider(range, CutEdge::start, range.lowerBound);
        if (program + 1 < range.upperBound) consider(range, CutEdge::end, range.upperBound);
    }
    return best;
}

std::optional<ReplayMarker> TimelineHits::marker(QPointF point, const TimelineGeom& geom,
                                                 const std::vector<ReplayMarker>& markers, double radius) {
    if (!(point.y() <= markerZone(radius))) return std::nullopt;
    const ReplayMarker* best = nullptr;
    double bestDistance = 0;
    for (const ReplayMarker& m : markers) {
        const double distance = std::abs(geom.x(m.frame) - point.x());
        if (distance <= radius && (!best || distance < bestDistance)) {
            best = &m;
            bestDistance = distance;
        }
    }
    // Returned as a copy, because the list may be a temporary, as it is when
    // TimelineGestures::marker calls this.
    return best ? std::optional<ReplayMarker>(*best) : std::nullopt;
}

// ---- Gestures.

int64_t TimelineGestures::clampedFrame(double x, const TimelineGeom& geom) const {
    const int64_t frame = geom.frame(x);
    const auto bounds = target_.archiveRange() ? target_.archiveRange() : target_.availableRange();
    if (!bounds) return frame;
    // std::clamp needs its bounds in order, so an inverted range collapses to its lower bound.
    return std::clamp(frame, bounds->lowerBound, std::max(bounds->lowerBound, bounds->upperBound));
}

std::optional<TimelineTrim> TimelineGestures::cutEdge(QPointF point, const TimelineGeom& geom) const {
    TimelineHits::EdgeInputs in;
    in.replayFocus = target_.replayFocus();
    in.tool = target_.tool();
    in.archiveOpen = target_.archiveRange().has_value();
    in.programFrame = target_.programFrame();
    in.markerHitRadius = markerHitRadius;
    // The cheap refusals first: the ranges are copied out of the edit list only when an edge can
    // be offered at all.
    if (in.replayFocus || in.tool != EditTool::pointer || in.archiveOpen || !in.programFrame ||
        !(point.y() > TimelineHits::markerZone(markerHitRadius)))
        return std::nullopt;
    return TimelineHits::cutEdge(point, geom, in, target_.removedRanges());
}

std::optional<ReplayMarker> TimelineGestures::marker(QPointF point, const TimelineGeom& geom) const {
    if (!(point.y() <= TimelineHits::markerZone(markerHitRadius))) return std::nullopt;
    return TimelineHits::marker(point, geom, target_.markers(), markerHitRadius);
}

void TimelineGestures::setResizeCursor(bool on) {
    // Returning on no change keeps shows and take-backs paired, however often hovering repeats the
    // same answer.
    if (interaction_.resizeCursor == on) return;
    interaction_.resizeCursor = on;
    if (cursor_) cursor_(on);
}

void TimelineGestures::dragChanged(QPointF location, QPointF translation, const TimelineGeom& geom) {
    if (!(location.x() >= geom.labelWidth)) return;
    // A drag that comes back to its starting point also has translation 0, so the branches below
    // check for a selection or trim under way before treating this as a press.
    const bool first = translation.x() == 0 && translation.y() == 0;
    if (first && !interaction_.dragStartFrame) {
        if (auto hit = marker(location, geom)) {
            interaction_.pressedMarker = std::move(hit);
            return;
        }
    }
    if (interaction_.pressedMarker) {
        // Until the pointer has gone 3 points the press stays a marker click and nothing is
        // sought. After that the marker is dropped and this same event goes on as an ordinary
        // drag, so a range selection is anchored at the current position and not where the button
        // went down.
        if (!moved(translation, 3)) return;
        interaction_.pressedMarker.reset();
    }
    const int64_t f = clampedFrame(location.x(), geom);
    if (first && !interaction_.trim() && !interaction_.dragStartFrame) {
        if (const auto edge = cutEdge(location, geom)) {
            interaction_.setTrim(edge);
            // The trim starts from the edge's own frame, not from the frame under the pointer,
            // which may be up to 5 points away.
            interaction_.setTrimTo(edge->edge == CutEdge::end ? edge->range.upperBound : edge->range.lowerBound);
            setResizeCursor(true);
            return;
        }
    }
    // Tested before focus and tool, so a trim keeps the drag until its end even if either changes
    // meanwhile.
    if (interaction_.trim()) {
        interaction_.setTrimTo(target_.snapped(f));
        return;
    }
    if (target_.replayFocus()) {
        target_.deckSeek(f);
        return;
    }
    switch (target_.tool()) {
        case EditTool::pointer:
            target_.reviewSeek(f);
            break;
        case EditTool::range: {
            // A press at frame 120 selects 120 to 121, one frame; dragging back to 100 selects 100
            // to 121.
            if (!interaction_.dragStartFrame) interaction_.dragStartFrame = f;
            const int64_t anchor = *interaction_.dragStartFrame;
            // Both the anchor and the frame under the pointer are selected, whichever way the
            // drag went.
            target_.selectRange(std::min(anchor, f), std::max(anchor, f) + 1);
            target_.reviewSeek(f);
            break;
        }
        // Nothing happens while the button is held: the cut is made once, on release.
        case EditTool::blade:
            break;
    }
}

void TimelineGestures::dragEnded(QPointF location, QPointF translation, const TimelineGeom& geom, bool alt) {
    if (const auto trim = interaction_.trim()) {
        // Read before the interaction is cleared. The clearing and the cursor's return come before
        // the model is asked to trim, so the target runs with no trim pending.
        const auto to = interaction_.trimTo();
        interaction_.setTrim(std::nullopt);
        interaction_.setTrimTo(std::nullopt);
        setResizeCursor(false);
        // A tremble of less than 2 points horizontally is discarded, even if snapping had already
        // moved the target frame.
        if (std::abs(translation.x()) >= 2 && to) target_.trimRemoval(trim->range, trim->edge, *to);
    } else if (const auto pressed = interaction_.pressedMarker) {
        target_.deckSeek(pressed->frame);
        target_.selectMarker(pressed->id);
    } else if (location.x() >= geom.labelWidth) {
        const int64_t f = clampedFrame(location.x(), geom);
        if (target_.replayFocus()) {
            target_.deckSeek(f);
        } else {
            switch (target_.tool()) {
                case EditTool::pointer:
                    if (std::abs(translation.x()) < 3 && alt) target_.selectSegment(f);
                    break;
                case EditTool::range:
                    break;
                case EditTool::blade:
                    target_.blade(f);
                    target_.reviewSeek(f);
                    break;
            }
        }
    }
    interaction_.pressedMarker.reset();
    interaction_.dragStartFrame.reset();
}

// Seeks and range selections the drag already made stay as they are; a trim is dropped without
// reaching the target.
void TimelineGestures::dragAbandoned() {
    interaction_.pressedMarker.reset();
    interaction_.dragStartFrame.reset();
    if (interaction_.trim()) {
        interaction_.setTrim(std::nullopt);
        interaction_.setTrimTo(std::nullopt);
    }
    setResizeCursor(false);
}

void TimelineGestures::hover(std::optional<QPointF> location, const TimelineGeom& geom) {
    if (location && location->x() >= geom.labelWidth) {
        interaction_.setHoverFrame(geom.frame(location->x()));
        // While a trim runs, the resize cursor stays even when the pointer strays from the edge.
        if (!interaction_.trim())
            setResizeCursor(cutEdge(*location, geom).has_value());
        else
            setResizeCursor(true);
        return;
    }
    interaction_.setHoverFrame(std::nullopt);
    if (!interaction_.trim()) setResizeCursor(false);
}

std::optional<HalfOpenFrameRange> TimelineGestures::restorableAt(std::optional<int64_t> frame) const {
    if (!frame || target_.replayFocus() || target_.archiveRange()) return std::nullopt;
    const auto program = target_.programFrame();
    for (const HalfOpenFrameRange& range : target_.removedRanges()) {
        if (!range.contains(*frame)) continue;
        // For a range 100…200, Program at 198 still allows the restore (199 < 200), at 199 no
        // longer.
        if (program && *program + 1 < range.upperBound) return range;
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- Texts and requests.

std::string trimGuideText(const TimelineTrim& trim, int64_t to, const FrameRate& rate) {
    // With a range 100…200 and the edge dragged to 160, the end leaves 60 frames cut and the start
    // leaves 40. At a rate of 1/30 second per frame, 60 frames are 2 seconds.
    const int64_t length = trim.edge == CutEdge::end ? to - trim.range.lowerBound : trim.range.upperBound - to;
    if (length <= 0) return "Restore all";
    const FrameRate usable = ReplayRules::usableRate(rate);
    return "Cut " + UIFormat::duration(double(length) * double(usable.duration) / double(usable.timescale));
}

std::optional<TimelineThumbnailRequest> thumbnailRequest(FrameRange window, FrameRange avail, int64_t step) {
    // Never more requests than a canvas could show thumbnails side by side.
    constexpr int64_t maxFrames = 4096;
    // Keeps a step of 0 out of the division and the loop below, which would never advance.
    step = std::max<int64_t>(step, 1);
    const int64_t lo = std::max(window.lowerBound, avail.lowerBound);
    const int64_t hi = std::min(window.upperBound, avail.upperBound);
    if (hi < lo) return std::nullopt;
    // Starting on a multiple of the step asks for the same frames while the window scrolls. With
    // lo 95, hi 200 and step 30 they are 90, 120, 150 and 180, handed over in reverse.
    const int64_t first = step * (lo / step);
    TimelineThumbnailRequest request;
    // Reaches down to the first frame, which may lie before lo and would otherwise be cancelled. A
    // negative lo is rounded towards zero and so above lo, which is why the smaller of the two is
    // taken.
    request.keep = FrameRange{std::min(first, lo), hi};
    for (int64_t frame = first; frame <= hi && int64_t(request.frames.size()) < maxFrames; frame += step)
        request.frames.push_back(frame);
    std::reverse(request.frames.begin(), request.frames.end());
    return request;
}

std::string markerJumpAnnouncement(int direction, const std::optional<Uuid>& before, const std::optional<Uuid>& after,
                                   const std::vector<ReplayMarker>& markers, const FrameRate& rate) {
    const std::string none = direction <= 0 ? "No previous marker" : "No next marker";
    if (!after || after == before) return none;
    const auto found = std::find_if(markers.begin(), markers.end(), [&](const ReplayMarker& m) { return m.id == *after; });
    if (found == markers.end()) return none;
    std::string line = ReplayRules::categoryTitle(found->category);
    if (!found->label.empty() && found->label != ReplayRules::markerStyle(found->category).label)
        line += ", " + found->label;
    return line + ", " + TimeFormatter::timecode(found->frame, rate);
}

void jumpToMarkerSpoken(TimelineEditTarget& target, int direction) {
    // Read before the jump, because the announcement recognises a jump that led nowhere by an
    // unchanged selection.
    const auto before = target.selectedMarkerID();
    target.jumpToMarker(direction);
    DeckSpeech::shared().say(
        markerJumpAnnouncement(direction, before, target.selectedMarkerID(), target.markers(), target.frameRate()),
        false);
}

void performTimelineAction(TimelineAction action, TimelineEditTarget& target,
                           const std::function<void(TimelineFraming)>& selectFraming) {
    switch (action) {
        case TimelineAction::setIn: target.deckSetIn(); break;
        case TimelineAction::setOut: target.deckSetOut(); break;
        case TimelineAction::goTo: target.deckGoTo(); break;
        case TimelineAction::nextMarker: jumpToMarkerSpoken(target, 1); break;
        case TimelineAction::previousMarker: jumpToMarkerSpoken(target, -1); break;
        case TimelineAction::latestFraming:
            if (selectFraming) selectFraming(TimelineFraming::live);
            break;
        case TimelineAction::bladeAtPlayhead:
            // The refusal is asked for first, so a blade that cannot be made explains itself; with
            // neither a refusal nor a cursor nothing happens.
            if (const auto refusal = target.bladeRefusal()) {
                target.postRefusal(refusal->first, refusal->second);
            } else if (const auto cursor = target.editCursor()) {
                target.blade(*cursor);
            }
            break;
        case TimelineAction::removeSelection: target.rippleDeleteSelection(); break;
    }
}

}  // namespace velmorant
