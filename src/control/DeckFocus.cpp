/*
 * Converts a focus to its raw name and back, searching allDeckFoci on the way back.
 */
#include "control/DeckFocus.h"

#include "base/RawValue.h"

namespace velmorant {

std::string_view toString(DeckFocus focus) { return focus == DeckFocus::replay ? "replay" : "program"; }

std::optional<DeckFocus> deckFocusFromString(std::string_view text) { return fromRawValue(allDeckFoci, text); }

}  // namespace velmorant
