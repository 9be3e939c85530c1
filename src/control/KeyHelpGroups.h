#pragma once
// The key reference grouped for reading: rows gathered under their section, sections in the
// reference's order (unknown ones after, in the order they first appear), and a key text split
// into its alternative keys. Plain functions, shared by every view that lists the keys.
#include <string>
#include <vector>

#include "control/DeckKeyMap.h"

namespace velmorant::KeyHelpGroups {

struct KeyEntry {
    /// The row's position in the whole table it was grouped from.
    int id = 0;
    DeckKey key;
    bool operator==(const KeyEntry&) const = default;
};

struct KeyGroup {
    /// The section the rows share.
    std::string context;
    std::vector<KeyEntry> keys;
    bool operator==(const KeyGroup&) const = default;
};

/// The rows of `table` by section: sections in `DeckKeyMap::sections` order, unlisted ones after
/// them in order of first appearance; rows in table order within a group.
std::vector<KeyGroup> group(const std::vector<DeckKey>& table);

/// The alternative keys of `key` (split at " / ", each trimmed, empty pieces dropped); `key`
/// itself when nothing is left.
std::vector<std::string> glyphs(const std::string& key);

/// The key text as the reference lists show it: its alternative keys two spaces apart.
std::string shownKeys(const std::string& key);

}  // namespace velmorant::KeyHelpGroups
