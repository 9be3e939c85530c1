#pragma once
// The window actions of one deck window, built afresh on each read and handed to the toolbar and
// to the menu commands (which reach the frontmost deck window through it).
#include <functional>

#include "ui/kit/model/ShelfTab.h"
#include "ui/status/model/ChecklistFollowUp.h"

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

}  // namespace velmorant
