/*
 * Translates a shelf tab to and from its stored text and its sidebar section, and supplies its
 * button's title, symbol and shortcut hint. Both reverse lookups walk `allCases` and compare
 * against the forward mapping, so the two directions cannot disagree, but a tab left out of that
 * list would never be found.
 */
#include "ui/kit/model/ShelfTab.h"

namespace velmorant::ShelfTabs {

std::string_view rawValue(ShelfTab tab) {
    switch (tab) {
        case ShelfTab::clips: return "clips";
        case ShelfTab::media: return "media";
        case ShelfTab::recordings: return "recordings";
        case ShelfTab::stream: return "stream";
        case ShelfTab::diagnostics: return "diagnostics";
    }
    // Reached only by a value outside the enum, since each named tab returns above.
    return "clips";
}

std::optional<ShelfTab> fromRaw(std::string_view raw) {
    for (ShelfTab tab : allCases)
        if (rawValue(tab) == raw) return tab;
    return std::nullopt;
}

std::string_view title(ShelfTab tab) {
    switch (tab) {
        case ShelfTab::clips: return "Clips";
        case ShelfTab::media: return "Media";
        case ShelfTab::recordings: return "Recordings";
        case ShelfTab::stream: return "Stream";
        case ShelfTab::diagnostics: return "Diagnostics";
    }
    return "";
}

std::string_view symbol(ShelfTab tab) {
    switch (tab) {
        case ShelfTab::clips: return "film.stack";
        case ShelfTab::media: return "photo.on.rectangle";
        case ShelfTab::recordings: return "externaldrive";
        case ShelfTab::stream: return "dot.radiowaves.left.and.right";
        case ShelfTab::diagnostics: return "waveform.path.ecg";
    }
    return "";
}

// Relies on the enum's declaration order: clips is 0 and gives 1, diagnostics is 4 and gives 5.
// Reordering the tabs changes their shortcut hints.
int number(ShelfTab tab) { return int(tab) + 1; }

std::string keyHint(ShelfTab tab) { return "Ctrl+Alt+" + std::to_string(number(tab)); }

SidebarItem sidebarItem(ShelfTab tab) {
    switch (tab) {
        case ShelfTab::clips: return SidebarItem::clips;
        case ShelfTab::media: return SidebarItem::media;
        case ShelfTab::recordings: return SidebarItem::recordings;
        case ShelfTab::stream: return SidebarItem::stream;
        case ShelfTab::diagnostics: return SidebarItem::diagnostics;
    }
    return SidebarItem::clips;
}

// An item that no tab maps to falls through to none.
std::optional<ShelfTab> of(SidebarItem item) {
    for (ShelfTab tab : allCases)
        if (sidebarItem(tab) == item) return tab;
    return std::nullopt;
}

}  // namespace velmorant::ShelfTabs
