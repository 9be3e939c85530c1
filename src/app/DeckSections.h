#pragma once
// The sections of the deck's sidebar; the deck's focus follows them.
#include <array>
#include <optional>
#include <string_view>

#include "control/DeckFocus.h"

namespace velmorant {

/// In this order. `dashboard`, `programDelay` and `replay` are deck sections; the others name
/// inspector panes of the same name. Its raw value (the case name) is its identity in lists.
enum class SidebarItem { dashboard, programDelay, replay, media, stream, recordings, clips, diagnostics };

constexpr std::array<SidebarItem, 8> allSidebarItems{SidebarItem::dashboard, SidebarItem::programDelay,
                                                     SidebarItem::replay,    SidebarItem::media,
                                                     SidebarItem::stream,    SidebarItem::recordings,
                                                     SidebarItem::clips,     SidebarItem::diagnostics};
/// The case name: "dashboard", "programDelay", …
std::string_view toString(SidebarItem item);
/// The case whose raw value is exactly `text` (case-sensitive); none for any other text.
std::optional<SidebarItem> sidebarItemFromString(std::string_view text);


}  // namespace velmorant
