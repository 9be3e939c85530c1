/*
 * Chooses the footer's line of guidance and the canvas's pointer help. Context::of copies what is
 * needed out of the models, and hint then decides from that value alone. The order of the tests in
 * hint is their priority: bypass note, selection, tool, and last the general tip.
 */
#include "ui/timeline/model/TimelineHint.h"

#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/DelayEditsModel.h"
#include "app/DelayQueries.h"
#include "app/ProgramStatusQueries.h"
#include "app/ReplayActionsModel.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant::TimelineHint {

namespace {
constexpr const char* playheadTip = "Drag to move the playhead · I and O set clip points · S saves a clip.";
std::string cutTip() {
    return "To cut a mistake before it airs: choose Range (" + shortcutText("Shift+A") +
           "), drag across it after the Program line, then Remove (X).";
}
constexpr const char* rangeHint = "Drag across the mistake after the Program line, where it has not aired yet.";
constexpr const char* bladeHint = "Click to add a cut point. Blade removes nothing.";
}  // namespace

Context Context::of(const DeckSectionState& deck, const DelayEditsModel& edits, const DelayQueries& delay,
                    const ReplayActionsModel& replay, const Clocks& clocks, const ProgramStatusQueries& status,
                    bool tipsShow, bool removeLearned, bool clipLearned) {
    Context c;
    c.programFocus = deck.sidebar() != SidebarItem::replay;
    const auto editIn = edits.editIn();
    // An In point alone is no selection: a duration is needed too, and the deck must not show
    // replay.
    c.hasSelection = c.programFocus && editIn && delay.editDurationFrames();
    if (c.hasSelection && !replay.archive()) {
        const auto program = clocks.programFrame();
        // With In at frame 100 the warning starts once Program reaches 100. An unknown Program
        // frame leaves the flag false, as does an open archive.
        c.selectionAired = program && *program >= *editIn;
    }
    c.tool = deck.editTool();
    if (c.programFocus) c.bypassNote = status.removeBypassNote();
    c.tipsShow = tipsShow;
    c.removeLearned = removeLearned;
    c.clipLearned = clipLearned;
    return c;
}

std::optional<Hint> hint(const Context& c) {
    if (!c.programFocus) {
        if (c.tipsShow && !c.clipLearned) return Hint{playheadTip, false};
        return std::nullopt;
    }
    if (c.bypassNote) return Hint{*c.bypassNote, true};
    if (c.hasSelection) {
        if (c.selectionAired)
            return Hint{"Part of this has already aired. Only the part after Program can be removed.", true};
        return Hint{"Remove (X) takes it out before it airs. Preview Cut shows the result first.", false};
    }
    switch (c.tool) {
        case EditTool::range: return Hint{rangeHint, false};
        case EditTool::blade: return Hint{bladeHint, false};
        // The pointer has no text of its own and goes on to the tip below, which the tips flag can
        // hide; the Range and Blade hints ignore that flag.
        case EditTool::pointer: break;
    }
    if (c.tipsShow && !c.removeLearned) return Hint{cutTip(), false};
    return std::nullopt;
}

std::string canvasHelp(bool programFocus, EditTool tool) {
    if (!programFocus) return playheadTip;
    switch (tool) {
        case EditTool::pointer: return cutTip();
        case EditTool::range: return rangeHint;
        case EditTool::blade: return bladeHint;
    }
    // Reached only by a value outside the three enumerators.
    return cutTip();
}

}  // namespace velmorant::TimelineHint
