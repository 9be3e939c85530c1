#pragma once
// The Keyboard page's rows: the deck's key table grouped by area in the reference's order, each
// row identified by its table position and its keys as displayed.
#include <string>
#include <vector>

#include "control/DeckKeyMap.h"

namespace velmorant {

/// One row of the reference as the page shows it.
struct KeyRow {
    /// The row's position in the key table, as decimal text; it only identifies the row.
    std::string id;
    /// The keys as displayed: the alternatives two spaces apart.
    std::string keys;
    std::string action;
    /// When the keys work and where the same command lives; may be empty.
    std::string context;
    bool operator==(const KeyRow&) const = default;
};

struct KeyboardSettingsModel {
    struct Group {
        std::string title;
        std::vector<KeyRow> rows;
        bool operator==(const Group&) const = default;
    };
    /// The table grouped by area in the reference's order; no groups for an empty table.
    static std::vector<Group> sections(const std::vector<DeckKey>& table);
};

}  // namespace velmorant
