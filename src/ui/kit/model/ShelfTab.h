#pragma once
// The five tabs of the inspector shelf, in the order of their buttons and shortcut digits. A
// tab's raw value is what the window stores as the selected tab and the identifier of the
// auxiliary window that shows the same pane on its own.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/DeckSections.h"

namespace velmorant {

enum class ShelfTab { clips, media, recordings, stream, diagnostics };

namespace ShelfTabs {
inline constexpr std::array<ShelfTab, 5> allCases{ShelfTab::clips, ShelfTab::media, ShelfTab::recordings, ShelfTab::stream,
                                                  ShelfTab::diagnostics};

/// "clips", "media", "recordings", "stream", "diagnostics".
std::string_view rawValue(ShelfTab tab);
/// The tab of exactly `raw` (case counts); none for any other text.
std::optional<ShelfTab> fromRaw(std::string_view raw);
std::string_view title(ShelfTab tab);
/// The symbol name of the tab's button.
std::string_view symbol(ShelfTab tab);
/// The hint of the tab's Alt+Ctrl+digit shortcut, as Qt writes it on Linux ("Ctrl+Alt+1").
std::string keyHint(ShelfTab tab);
/// Position in the list, counted from 1.
int number(ShelfTab tab);
/// The sidebar section that shows the same pane (each tab has the section of its name).
SidebarItem sidebarItem(ShelfTab tab);
/// The tab of a sidebar section; none for the deck sections.
std::optional<ShelfTab> of(SidebarItem item);
}  // namespace ShelfTabs

}  // namespace velmorant
