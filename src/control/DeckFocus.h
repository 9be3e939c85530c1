#pragma once
// Which player the deck works on: Edit mode reviews the delayed program at the Program
// position, Vazaro mode cues and plays the recording at the replay delay. The model keeps no
// focus of its own: it follows the sidebar (replay section: Vazaro mode, anything else: Edit).
#include <array>
#include <optional>
#include <string_view>

namespace velmorant {

/// In this order; the raw value is the case name.
enum class DeckFocus { program, replay };

constexpr std::array<DeckFocus, 2> allDeckFoci{DeckFocus::program, DeckFocus::replay};
/// "program", "replay".
std::string_view toString(DeckFocus focus);
/// The focus whose raw value is exactly `text`; none for any other text.
std::optional<DeckFocus> deckFocusFromString(std::string_view text);

}  // namespace velmorant
