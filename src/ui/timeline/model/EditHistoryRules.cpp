/*
 * Turns the delay's state into the texts and rows of the edit history. `Inputs::of` gathers the
 * figures and a copy of the edits, and `derive` works from those inputs alone, asking back only
 * through `removedIn`. The other methods word one row or decide whether it gets a Restore range.
 */
#include "ui/timeline/model/EditHistoryRules.h"

#include <algorithm>

#include "app/Clocks.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "capture/TimeFormatter.h"
#include "delay/ProgramTimeline.h"
#include "format/UIFormat.h"

namespace velmorant {

EditHistoryRules::Inputs EditHistoryRules::Inputs::of(const ProgramState& program, const RecordingState& recording,
                                                      const Clocks& clocks, const ProgramTimeline* timeline) {
    Inputs in;
    in.removedFrames = program.programDelay().removedFrames;
    in.frameRate = recording.engine().frameRate;
    in.programFrame = clocks.programFrame();
    if (timeline) {
        in.edits = timeline->edits();
        // Holds the bare pointer, so the timeline must outlive these inputs for as long as
        // `removedIn` may be called.
        in.removedIn = [timeline](FrameRange range) { return timeline->removedFrames(range); };
    }
    return in;
}

std::string EditHistoryRules::actionText(const EditDecision& edit, const FrameRate& rate) {
    const char* word = "Restore";
    switch (edit.action.kind()) {
        case EditAction::Kind::cut: return "Blade";
        case EditAction::Kind::keep: word = "Restore"; break;
        case EditAction::Kind::remove: word = "Remove"; break;
        case EditAction::Kind::replace: word = "Replace"; break;
    }
    // `sourceEnd` is exclusive, so the difference is the frame count; a reversed range counts as
    // zero. At 60000/1001, 240 frames give 240 × 1001 / 60000 = 4.004 s.
    const int64_t frames = std::max<int64_t>(edit.sourceEnd - edit.sourceStart, 0);
    const double seconds = rate.timescale != 0 ? double(frames) * rate.duration / rate.timescale : 0;
    return std::string(word) + " " + UIFormat::duration(seconds);
}

std::string EditHistoryRules::displayReason(const EditDecision& edit) {
    if (edit.action.kind() == EditAction::Kind::cut && edit.reason == "Blade") return "";
    if (edit.reason == "Ripple delete") return "Removed";
    return edit.reason;
}

double EditHistoryRules::removedSeconds(int64_t removedFrames, const FrameRate& rate) {
    const double fps = rate.duration != 0 ? double(rate.timescale) / rate.duration : 0;
    return double(removedFrames) / std::max(fps, 1.0);
}

bool EditHistoryRules::showsRestore(const EditDecision& edit, std::optional<int64_t> programFrame,
                                   const std::function<int64_t(FrameRange)>& removedIn) {
    if (!programFrame || !removedIn) return false;
    // Program's own frame no longer counts, so the search starts one later. For source frames 100
    // to 200 with Program at 149 it asks for 150 to 199: the end is exclusive in the edit but
    // inclusive in `FrameRange`.
    const int64_t start = std::max(edit.sourceStart, *programFrame + 1);
    if (start >= edit.sourceEnd) return false;
    return removedIn(FrameRange{start, edit.sourceEnd - 1}) > 0;
}

EditHistoryRules::ViewState EditHistoryRules::derive(const Inputs& in) {
    ViewState view;
    view.removedText = UIFormat::duration(removedSeconds(in.removedFrames, in.frameRate)) + " removed";
    const size_t count = std::min<size_t>(in.edits.size(), maxRows);
    for (size_t i = 0; i < count; ++i) {
        // The newest edit is last in the list, so rows are read from the back: of ten edits,
        // indices 9 down to 4 are shown.
        const EditDecision& edit = in.edits[in.edits.size() - 1 - i];
        Row row;
        row.id = edit.id;
        row.time = TimeFormatter::clock(edit.createdAt);
        row.action = actionText(edit, in.frameRate);
        row.reason = displayReason(edit);
        row.accessibleName = row.action + ", " + row.time + (row.reason.empty() ? "" : ", " + row.reason);
        if (edit.action.kind() == EditAction::Kind::remove && showsRestore(edit, in.programFrame, in.removedIn)) {
            row.restore = HalfOpenFrameRange{edit.sourceStart, std::max(edit.sourceStart, edit.sourceEnd)};
            row.restoreAccessibleName = "Restore " + row.reason;
        }
        view.rows.push_back(std::move(row));
    }
    return view;
}

std::string EditHistoryRules::countText(int64_t count) {
    return std::to_string(count) + (count == 1 ? " edit" : " edits");
}

}  // namespace velmorant
