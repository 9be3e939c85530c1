#pragma once
// The horizontal bar between the stage and the editing timeline. Its capsule (44 × 3) shows at
// 0.45 opacity while the pointer is over it only, so it fades during a drag once the pointer
// has left it; its texts are fixed.
#include "ui/deck/ResizeBar.h"

namespace velmorant {

class StageTimelineDivider final : public ResizeBar {
public:
    StageTimelineDivider(bool isCustom, Actions actions, QWidget* parent = nullptr);

protected:
    double capsuleOpacity() const override { return hovering() ? 0.45 : 0; }
};

}  // namespace velmorant
