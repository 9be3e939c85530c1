#pragma once
// The sections of the deck's sidebar and the deck's focus.
namespace velmorant {

/// In this order. `dashboard`, `programDelay` and `replay` are deck sections; the others name
/// inspector panes of the same name.
enum class SidebarItem { dashboard, programDelay, replay, media, stream, recordings, clips, diagnostics };

/// Which of the two deck sections the operator works in.
enum class DeckFocus { program, replay };

}  // namespace velmorant
