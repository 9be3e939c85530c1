#pragma once
// What the show checklist asks its presenter to do once the sheet has gone.
#include "ui/kit/model/ShelfTab.h"

namespace velmorant {

struct ChecklistFollowUp {
    enum class Kind { open, selectInput };
    Kind kind = Kind::selectInput;
    ShelfTab tab = ShelfTab::clips;
    /// Open that inspector tab (leaving operator mode).
    static ChecklistFollowUp open(ShelfTab tab) { return {Kind::open, tab}; }
    /// Open the input selection sheet.
    static ChecklistFollowUp selectInput() { return {}; }
    bool operator==(const ChecklistFollowUp&) const = default;
};

}  // namespace velmorant
