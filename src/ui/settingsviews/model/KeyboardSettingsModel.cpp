/*
 * Converts the groups made by KeyHelpGroups::group into rows of display text, keeping the order of
 * groups and keys.
 */
#include "ui/settingsviews/model/KeyboardSettingsModel.h"

#include "control/KeyHelpGroups.h"

namespace velmorant {

std::vector<KeyboardSettingsModel::Group> KeyboardSettingsModel::sections(const std::vector<DeckKey>& table) {
    std::vector<Group> groups;
    for (const KeyHelpGroups::KeyGroup& group : KeyHelpGroups::group(table)) {
        Group shown{group.context, {}};
        // The id is the number as text, so entry 12 becomes "12"; shownKeys formats the keys for
        // display.
        for (const KeyHelpGroups::KeyEntry& entry : group.keys)
            shown.rows.push_back({std::to_string(entry.id), KeyHelpGroups::shownKeys(entry.key.key), entry.key.action,
                                  entry.key.context});
        groups.push_back(std::move(shown));
    }
    return groups;
}

}  // namespace velmorant
