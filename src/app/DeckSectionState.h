#pragma once
// The deck's sections in the model: the selected sidebar section, the deck's focus, the edit
// tool, and the signal of a take. Main thread only.
#include "app/DeckSections.h"
#include "app/ModelProperty.h"
#include "base/Connection.h"
#include "timeline/EditTool.h"

namespace velmorant {

class AppState;

struct DeckSectionState {
    /// The selected sidebar section; `replay` means the deck is in replay mode.
    ModelProperty<SidebarItem> sidebar{SidebarItem::dashboard};
    ModelProperty<DeckFocus> deckFocus{DeckFocus::program};
    /// A take has just happened on this model; the argument is the model that took.
    Signal<const AppState*> deckDidTake;
    ModelProperty<EditTool> editTool{EditTool::pointer};
};

}  // namespace velmorant
