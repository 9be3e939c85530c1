/*
 * Searches menu items depth first, each parent before its children.
 */
#include "ui/menus/model/MenuSpec.h"

namespace velmorant {

const MenuItem* findItem(const std::vector<MenuItem>& items, const std::string& id) {
    for (const MenuItem& item : items) {
        // Separators and headers have empty ids, which must not match.
        if (!id.empty() && item.id == id) return &item;
        if (const MenuItem* inner = findItem(item.children, id)) return inner;
    }
    return nullptr;
}

}  // namespace velmorant
