#pragma once
// The rule of the timeline footer's one line of guidance: what the tool does, how to cut a
// mistake before it airs, and warnings when a selection has partly aired or a removal would not
// change what went out live. The footer label draws it; the canvas reads its pointer help.
#include <optional>
#include <string>

#include "timeline/EditTool.h"

namespace velmorant {

class Clocks;
class DelayEditsModel;
class DelayQueries;
class ProgramStatusQueries;
class ReplayActionsModel;
struct DeckSectionState;

namespace TimelineHint {

struct Context {
    bool programFocus = true;
    EditTool tool = EditTool::pointer;
    bool hasSelection = false;
    bool selectionAired = false;
    std::optional<std::string> bypassNote;
    bool tipsShow = true, removeLearned = false, clipLearned = false;

    /// From the sidebar and the tool, the edit points and their span, the open archive,
    /// Program's frame and the removal's bypass note, with the view's tip flags.
    static Context of(const DeckSectionState& deck, const DelayEditsModel& edits, const DelayQueries& delay,
                      const ReplayActionsModel& replay, const Clocks& clocks, const ProgramStatusQueries& status,
                      bool tipsShow, bool removeLearned, bool clipLearned);
};

struct Hint {
    std::string text;
    bool isWarning = false;
    bool operator==(const Hint&) const = default;
};

std::optional<Hint> hint(const Context& context);

/// The canvas's pointer help for the deck focus and tool.
std::string canvasHelp(bool programFocus, EditTool tool);

}  // namespace TimelineHint

}  // namespace velmorant
