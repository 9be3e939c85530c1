#pragma once
// The window actions of one deck window, built afresh on each read and handed to the toolbar and
// to the menu commands (which reach the frontmost deck window through it).
#include <functional>

#include "ui/kit/ShelfTab.h"

namespace velmorant {

struct DeckShellActions {
    /// The inspector is shown: the operator wants it open and operator mode is off.
    bool isDrawerPresented = false;
    ShelfTab drawerTab = ShelfTab::clips;
    std::function<void()> toggleDrawer;
    std::function<void(ShelfTab)> openTab;
    std::function<void()> showKeyHelp;
    std::function<void()> showChecklist;
    std::function<void()> showEditHistory;
};

/// What the show checklist asks for next when it closes.
struct ChecklistFollowUp {
    enum class Kind { open, selectInput };
    Kind kind = Kind::selectInput;
    ShelfTab tab = ShelfTab::clips;
    static ChecklistFollowUp open(ShelfTab tab) { return {Kind::open, tab}; }
    static ChecklistFollowUp selectInput() { return {}; }
    bool operator==(const ChecklistFollowUp&) const = default;
};

}  // namespace velmorant
