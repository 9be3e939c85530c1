/*
 * Converts the deck's sidebar sections to their text names and back, with the reverse lookup going
 * over allSidebarItems.
 */
#include "app/DeckSections.h"

#include "base/RawValue.h"

namespace velmorant {

std::string_view toString(SidebarItem item) {
    switch (item) {
        case SidebarItem::dashboard: return "dashboard";
        case SidebarItem::programDelay: return "programDelay";
        case SidebarItem::replay: return "replay";
        case SidebarItem::media: return "media";
        case SidebarItem::stream: return "stream";
        case SidebarItem::recordings: return "recordings";
        case SidebarItem::clips: return "clips";
        case SidebarItem::diagnostics: return "diagnostics";
    }
    // Reached only by a value outside the cases above; with no default, the compiler can point out
    // a section that lacks a name.
    return "";
}

std::optional<SidebarItem> sidebarItemFromString(std::string_view text) { return fromRawValue(allSidebarItems, text); }

}  // namespace velmorant
