#pragma once
// Which items the main toolbar holds, in which order and area, and what the operator may change
// of that. The arrangement is kept in the defaults store as a list of item ids; whatever is
// stored is read back into a sound arrangement (unknown and repeated ids dropped, the fixed
// items back in their places), so a damaged list never costs the record or stream controls.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmorant {

class DefaultsStore;

namespace ToolbarArrangement {

/// The key of the stored list of item ids.
inline constexpr const char* storageKey = "toolbar.deck.items";
/// The item that exists only while operator mode is on; it is never stored.
inline constexpr std::string_view operatorModeID = "operatorMode";

enum class Area { leading, trailing };

struct Item {
    std::string_view id;
    std::string_view title;
    Area area;
    /// Cannot be removed or moved.
    bool fixed = false;
    /// Absent until the operator adds it.
    bool hiddenByDefault = false;
};

/// Every item, in the default order: project, record, input, stream, output, library, mixer,
/// inspector, settings, operatorMode.
const std::vector<Item>& items();
/// The item with `id`, or null.
const Item* item(std::string_view id);

using Ids = std::vector<std::string>;

/// What a fresh installation shows: every item but the hidden-by-default one and operatorMode.
Ids defaults();
/// The arrangement a stored value stands for: not a list → the defaults; entries that are not
/// the id of an item that can be arranged, and repeats, are dropped; each item kept in its own
/// area in the stored order; the fixed items in their places (record right after the project
/// menu, else first in the leading area; stream and output first in the trailing area), added where the list lacks them.
Ids fromStored(const std::optional<nlohmann::json>& stored);
/// The arrangement kept in `store`.
Ids read(const DefaultsStore& store);
void write(DefaultsStore& store, const Ids& arrangement);

/// The items shown: the arrangement, then the operator-mode button while that mode is on.
Ids shown(const Ids& arrangement, bool operatorMode);
/// Where the space between the areas goes: the index of the first trailing item (the size when
/// there is none).
size_t firstTrailing(const Ids& shown);

/// The items the operator can add: those not in the arrangement, in the default order.
Ids available(const Ids& arrangement);
/// `id` added in its area, at its default place among the items there; unchanged when it is
/// already there or cannot be arranged.
Ids added(const Ids& arrangement, std::string_view id);
/// `id` removed; unchanged for a fixed item.
Ids removed(const Ids& arrangement, std::string_view id);
/// `id` moved past the previous (`offset` −1) or next (+1) free item of its area, the fixed
/// items staying in their places; unchanged for a fixed item or at an end.
Ids moved(const Ids& arrangement, std::string_view id, int offset);

}  // namespace ToolbarArrangement
}  // namespace velmorant
