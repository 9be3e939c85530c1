/*
 * Queries return the public fields as they stand, and commands append a line to calls, which
 * take() hands over and empties. Commands do not carry out the edit: after blade or trimRemoval,
 * removed is unchanged, so a test that needs the result must set the field itself. The exception
 * is the marker selection, which selectMarker and jumpToMarker write so that selectedMarkerID
 * answers with it afterwards.
 */
#pragma once
// A timeline edit target that answers from fields a test sets and writes down every operation
// asked of it, one line each ("reviewSeek(500)"), in order.
#include <string>
#include <vector>

#include "ui/timeline/model/TimelineEditing.h"

namespace velmorant::test {

struct TimelineEditRecorder final : TimelineEditTarget {
    bool replay = false;
    EditTool editTool = EditTool::pointer;
    std::optional<FrameRange> archive;
    std::optional<FrameRange> available = FrameRange{0, 1000};
    std::optional<int64_t> program;
    std::vector<HalfOpenFrameRange> removed;
    std::vector<ReplayMarker> markerList;
    std::optional<Uuid> selected;
    /// Frames snap to multiples of this.
    int64_t snapStep = 1;
    FrameRate rate{1, 30};
    std::optional<std::pair<std::string, std::string>> refusal;
    std::optional<int64_t> cursor;
    bool editDuration = false;
    /// What a marker jump selects.
    std::optional<Uuid> jumpSelects;
    std::vector<std::string> calls;

    bool replayFocus() const override { return replay; }
    EditTool tool() const override { return editTool; }
    std::optional<FrameRange> archiveRange() const override { return archive; }
    std::optional<FrameRange> availableRange() const override { return available; }
    std::optional<int64_t> programFrame() const override { return program; }
    std::vector<HalfOpenFrameRange> removedRanges() const override { return removed; }
    std::vector<ReplayMarker> markers() const override { return markerList; }
    std::optional<Uuid> selectedMarkerID() const override { return selected; }
    // Integer division drops the remainder, so with a step of 10 frame 127 becomes 120, and frame
    // -7 becomes 0 because it rounds toward zero. The default step of 1 leaves frames alone;
    // snapStep must not be zero.
    int64_t snapped(int64_t frame) const override { return frame / snapStep * snapStep; }
    FrameRate frameRate() const override { return rate; }

    void log(const std::string& line) { calls.push_back(line); }
    static std::string n(int64_t v) { return std::to_string(v); }
    void deckSeek(int64_t f) override { log("deckSeek(" + n(f) + ")"); }
    void reviewSeek(int64_t f) override { log("reviewSeek(" + n(f) + ")"); }
    void selectRange(int64_t from, int64_t to) override { log("selectRange(" + n(from) + "," + n(to) + ")"); }
    void selectSegment(int64_t f) override { log("selectSegment(" + n(f) + ")"); }
    void blade(int64_t f) override { log("blade(" + n(f) + ")"); }
    // Moving the start of 100..200 to 120 is logged as "trimRemoval(100..200,start,120)": the
    // range as it was before the trim, then the edge, then the target.
    void trimRemoval(HalfOpenFrameRange r, CutEdge edge, int64_t to) override {
        log("trimRemoval(" + n(r.lowerBound) + ".." + n(r.upperBound) + "," +
            (edge == CutEdge::start ? "start" : "end") + "," + n(to) + ")");
    }
    void restoreRemoval(HalfOpenFrameRange r) override {
        log("restoreRemoval(" + n(r.lowerBound) + ".." + n(r.upperBound) + ")");
    }
    void selectMarker(const Uuid& id) override {
        selected = id;
        log("selectMarker");
    }
    void jumpToMarker(int direction) override {
        log("jumpToMarker(" + n(direction) + ")");
        // With jumpSelects unset the jump is still logged but the selection stays as it was, like
        // a jump that finds no marker.
        if (jumpSelects) selected = jumpSelects;
    }
    // The cast drops the fraction, so a nudge of 0.5 is logged as "deckNudge(0)" and -1.5 as
    // "deckNudge(-1)".
    void deckNudge(double seconds) override { log("deckNudge(" + n(int64_t(seconds)) + ")"); }
    void deckSetIn() override { log("deckSetIn"); }
    void deckSetOut() override { log("deckSetOut"); }
    void deckGoTo() override { log("deckGoTo"); }
    std::optional<std::pair<std::string, std::string>> bladeRefusal() const override { return refusal; }
    // The second string is not logged, so calls can confirm a refusal by its title alone.
    void postRefusal(const std::string& title, const std::string&) override { log("postRefusal(" + title + ")"); }
    std::optional<int64_t> editCursor() const override { return cursor; }
    bool hasEditDuration() const override { return editDuration; }
    void rippleDeleteSelection() override { log("rippleDeleteSelection"); }

    std::vector<std::string> take() {
        auto out = std::move(calls);
        // A moved-from vector is valid but its contents are unspecified; clearing it ensures the
        // next take() returns just the calls made since this one.
        calls.clear();
        return out;
    }
};

}  // namespace velmorant::test
