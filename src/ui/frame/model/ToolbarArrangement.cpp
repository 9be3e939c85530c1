/*
 * Keeps the toolbar's item list in order by treating it as two sets: free items, which the
 * operator arranges, and fixed items, whose places are computed. Reading, adding and moving work
 * out the free items and pass them to `assemble`, which lays out the leading area, then the
 * trailing one, and puts the fixed items in. The editing functions return a new list and leave
 * their argument alone; storing it is a separate call to `write`.
 */
#include "ui/frame/model/ToolbarArrangement.h"

#include <algorithm>

#include "settings/DefaultsStore.h"

namespace velmorant::ToolbarArrangement {

namespace {

bool contains(const Ids& ids, std::string_view id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

/// Arranged by the operator: every item except the one operator mode brings.
bool arrangeable(std::string_view id) { return item(id) != nullptr && id != operatorModeID; }

/// The free items of one area in the given order, with the fixed items of that area put in
/// their places.
Ids assembleArea(Area area, const Ids& freeItems) {
    Ids result;
    // Each id must name a known item, because the result of `item` is dereferenced here;
    // `fromStored` drops unknown ids first.
    for (const std::string& id : freeItems)
        if (item(id)->area == area) result.push_back(id);
    if (area == Area::leading) {
        // The record control follows the project menu, and leads the area without it.
        const auto project = std::find(result.begin(), result.end(), "project");
        // So input, project becomes input, project, record, while input alone becomes record,
        // input.
        result.insert(project == result.end() ? result.begin() : project + 1, "record");
    } else {
        result.insert(result.begin(), {"stream", "output"});
    }
    return result;
}

// The areas may be mixed in the input: mixer, input, project gives input, project, record, stream,
// output, mixer. Fixed ids must not be passed in, or they would appear twice.
Ids assemble(const Ids& freeItems) {
    Ids result = assembleArea(Area::leading, freeItems);
    const Ids trailing = assembleArea(Area::trailing, freeItems);
    result.insert(result.end(), trailing.begin(), trailing.end());
    return result;
}

Ids freeItemsOf(const Ids& arrangement) {
    Ids result;
    for (const std::string& id : arrangement)
        if (!item(id)->fixed) result.push_back(id);
    return result;
}

}  // namespace

const std::vector<Item>& items() {
    // The order matters beyond the defaults: `added` compares positions in this table. It is built
    // once and not changed, so pointers returned by `item` stay valid.
    static const std::vector<Item> all{
        {"project", "Project", Area::leading},
        {"record", "Record", Area::leading, true},
        {"input", "Input", Area::leading},
        {"stream", "Stream", Area::trailing, true},
        {"output", "Output", Area::trailing, true},
        {"library", "Library", Area::trailing, false, true},
        {"mixer", "Mixer", Area::trailing},
        {"inspector", "Inspector", Area::trailing},
        {"settings", "Settings", Area::trailing},
        {operatorModeID, "Operator Mode", Area::trailing},
    };
    return all;
}

const Item* item(std::string_view id) {
    for (const Item& candidate : items())
        if (candidate.id == id) return &candidate;
    return nullptr;
}

Ids defaults() {
    Ids result;
    // No assembling is needed, since the table already has the leading area first and the fixed
    // items in their places.
    for (const Item& candidate : items())
        if (!candidate.hiddenByDefault && candidate.id != operatorModeID) result.emplace_back(candidate.id);
    return result;
}

Ids fromStored(const std::optional<nlohmann::json>& stored) {
    // An empty list is not replaced by the defaults: it yields just record, stream and output.
    if (!stored || !stored->is_array()) return defaults();
    Ids freeItems;
    for (const nlohmann::json& entry : *stored) {
        if (!entry.is_string()) continue;
        const std::string id = entry.get<std::string>();
        // `arrangeable` comes first because it rules out a null `item(id)`. Fixed ids are skipped
        // as `assemble` brings them, and the first of several repeats sets the position.
        if (!arrangeable(id) || item(id)->fixed || contains(freeItems, id)) continue;
        freeItems.push_back(id);
    }
    return assemble(freeItems);
}

Ids read(const DefaultsStore& store) { return fromStored(store.object(storageKey)); }

void write(DefaultsStore& store, const Ids& arrangement) { store.set(storageKey, nlohmann::json(arrangement)); }

Ids shown(const Ids& arrangement, bool operatorMode) {
    Ids result = arrangement;
    if (operatorMode) result.emplace_back(operatorModeID);
    return result;
}

size_t firstTrailing(const Ids& shown) {
    for (size_t i = 0; i < shown.size(); ++i)
        if (const Item* found = item(shown[i]); found && found->area == Area::trailing) return i;
    return shown.size();
}

Ids available(const Ids& arrangement) {
    Ids result;
    for (const Item& candidate : items())
        if (arrangeable(candidate.id) && !contains(arrangement, candidate.id)) result.emplace_back(candidate.id);
    return result;
}

Ids added(const Ids& arrangement, std::string_view id) {
    if (!arrangeable(id) || contains(arrangement, id)) return arrangement;
    // Its default place: before the first free item of its area that follows it by default.
    Ids freeItems = freeItemsOf(arrangement);
    auto defaultIndex = [](std::string_view which) {
        const auto& all = items();
        return std::find_if(all.begin(), all.end(), [&](const Item& i) { return i.id == which; }) - all.begin();
    };
    // Adding library to the defaults stops at mixer, the first trailing free item later in the
    // table, and goes before it. With no such item it goes to the end of the list.
    auto at = std::find_if(freeItems.begin(), freeItems.end(), [&](const std::string& other) {
        return item(other)->area == item(id)->area && defaultIndex(other) > defaultIndex(id);
    });
    freeItems.insert(at, std::string(id));
    return assemble(freeItems);
}

Ids removed(const Ids& arrangement, std::string_view id) {
    if (!arrangeable(id) || item(id)->fixed) return arrangement;
    Ids result = arrangement;
    result.erase(std::remove(result.begin(), result.end(), id), result.end());
    return result;
}

Ids moved(const Ids& arrangement, std::string_view id, int offset) {
    if (!arrangeable(id) || item(id)->fixed || (offset != -1 && offset != 1)) return arrangement;
    // Free items trade places with the next free item of their area; the fixed ones stay put.
    Ids freeItems = freeItemsOf(arrangement);
    const auto at = std::find(freeItems.begin(), freeItems.end(), id);
    if (at == freeItems.end()) return arrangement;
    // Signed, so that a step left of the first item gives −1 and ends the search. With the
    // defaults, input moved by +1 passes mixer, inspector and settings, runs off the end and
    // leaves the arrangement unchanged.
    std::ptrdiff_t other = (at - freeItems.begin()) + offset;
    while (other >= 0 && other < std::ptrdiff_t(freeItems.size()) && item(freeItems[size_t(other)])->area != item(id)->area)
        other += offset;
    if (other < 0 || other >= std::ptrdiff_t(freeItems.size())) return arrangement;
    std::swap(*at, freeItems[size_t(other)]);
    return assemble(freeItems);
}

}  // namespace velmorant::ToolbarArrangement
