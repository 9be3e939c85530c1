#pragma once
// The key reference: the one list of the deck's keyboard shortcuts the operator reads (what
// the keys do, where else the command lives, when a key works). Static data, built once on
// first read and never changed; the keyboard dispatch is the behaviour it describes. Keys are
// written as the toolkit's native key texts write them on this computer ("Ctrl+Shift+R").
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant {

/// One row of the reference.
struct DeckKey {
    std::string key;
    std::string action;
    std::string context;
    std::string section;

    /// The section, " · " and the key: unique within the table.
    std::string id() const;
    bool operator==(const DeckKey&) const = default;
};

namespace DeckKeyMap {

/// The section names in display order.
const std::array<std::string_view, 11>& sections();
/// Every row, grouped by section in the order of `sections`; the same object on every read.
const std::vector<DeckKey>& table();
/// The position of `section` in `sections`; a name not in the list sorts after all that are.
size_t sectionOrder(std::string_view section);

}  // namespace DeckKeyMap

}  // namespace velmorant
