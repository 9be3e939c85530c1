/*
 * Gives ResizeBar the row axis, the wording for the automatic and custom states, and the caller's
 * actions; input handling and painting stay in the base class.
 */
#include "ui/deck/StageTimelineDivider.h"

namespace velmorant {

StageTimelineDivider::StageTimelineDivider(bool isCustom, Actions actions, QWidget* parent)
    : ResizeBar(Axis::row,
                {"Drag to give the stage or the timeline more room.",
                 "Drag to give the stage or the timeline more room. Double-click to size the stage automatically.",
                 "Stage and timeline divider", "Automatic", "Stage height set by you", "Size the stage automatically"},
                isCustom, std::move(actions), parent) {}

}  // namespace velmorant
