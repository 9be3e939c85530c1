/*
 * Turns the flat key table into ordered sections, and a key text into its alternatives; shownKeys
 * joins the pieces that glyphs splits.
 */
#include "control/KeyHelpGroups.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace velmorant::KeyHelpGroups {

std::vector<KeyGroup> group(const std::vector<DeckKey>& table) {
    std::vector<KeyGroup> groups;
    for (size_t position = 0; position < table.size(); ++position) {
        const DeckKey& row = table[position];
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const KeyGroup& group) { return group.context == row.section; });
        // The insert may reallocate the vector, so found is taken from its result.
        if (found == groups.end()) found = groups.insert(groups.end(), KeyGroup{row.section, {}});
        found->keys.push_back({int(position), row});
    }
    // Sections that compare equal must keep their order of first appearance, which a plain sort
    // would not promise.
    std::stable_sort(groups.begin(), groups.end(), [](const KeyGroup& a, const KeyGroup& b) {
        return DeckKeyMap::sectionOrder(a.context) < DeckKeyMap::sectionOrder(b.context);
    });
    return groups;
}

std::vector<std::string> glyphs(const std::string& key) {
    static constexpr std::string_view separator = " / ";
    const auto trimmed = [](std::string_view piece) {
        // The parameter is unsigned because std::isspace is undefined for negative values, which a
        // plain char can hold for non-ASCII bytes.
        const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
        while (!piece.empty() && space(piece.front())) piece.remove_prefix(1);
        while (!piece.empty() && space(piece.back())) piece.remove_suffix(1);
        return std::string(piece);
    };
    std::vector<std::string> pieces;
    std::string_view rest = key;
    for (;;) {
        const size_t at = rest.find(separator);
        // For the last piece at is npos, and substr then runs to the end.
        if (std::string piece = trimmed(rest.substr(0, at)); !piece.empty()) pieces.push_back(std::move(piece));
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + separator.size());
    }
    // A key of just " / " gives two empty pieces, so it comes back whole and untrimmed.
    if (pieces.empty()) pieces.push_back(key);
    return pieces;
}

std::string shownKeys(const std::string& key) {
    std::string shown;
    for (const std::string& piece : glyphs(key)) {
        if (!shown.empty()) shown += "  ";
        shown += piece;
    }
    return shown;
}

}  // namespace velmorant::KeyHelpGroups
