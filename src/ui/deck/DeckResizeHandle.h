#pragma once
// The general deck handle: a horizontal bar below the input tiles (`row`) or a vertical bar at
// the left edge of the docked mixer (`column`). Its capsule (44 × 3 or 3 × 44) shows at half
// opacity while the pointer is over it or a drag is under way.
#include "ui/deck/ResizeBar.h"

namespace velmorant {

class DeckResizeHandle final : public ResizeBar {
public:
    using Orientation = Axis;

    /// `label`: the area it resizes, with its article, as it reads inside a sentence
    /// ("the input tiles").
    DeckResizeHandle(Orientation orientation, std::string label, bool isCustom, Actions actions,
                     QWidget* parent = nullptr);

    Orientation orientation() const { return axis(); }

protected:
    double capsuleOpacity() const override { return hovering() || dragging() ? 0.5 : 0; }
};

}  // namespace velmorant
