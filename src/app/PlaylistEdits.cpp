#include "app/PlaylistEdits.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace velmorant::PlaylistEdits {

PlaylistItem newItem(const Uuid& assetID) {
    PlaylistItem item;
    item.assetID = assetID;
    return item;
}

void appendItems(MediaPlaylist& playlist, const std::vector<Uuid>& assetIDs) {
    for (const Uuid& id : assetIDs) playlist.items.push_back(newItem(id));
}

std::optional<std::string> cleanPlaylistName(const std::string& name) {
    constexpr const char* blanks = " \t\n\r\v\f";
    const auto first = name.find_first_not_of(blanks);
    if (first == std::string::npos) return std::nullopt;
    const auto last = name.find_last_not_of(blanks);
    return name.substr(first, last - first + 1);
}

void rename(MediaPlaylist& playlist, const std::string& cleanName) {
    if (playlist.kind == PlaylistKind::custom) playlist.name = cleanName;
}

void moveItems(MediaPlaylist& playlist, const std::set<int>& fromOffsets, int toOffset) {
    const int count = static_cast<int>(playlist.items.size());
    std::vector<int> offsets;
    for (int offset : fromOffsets)
        if (offset >= 0 && offset < count) offsets.push_back(offset);
    if (offsets.empty()) return;
    const int destination = std::clamp(toOffset, 0, count);

    std::vector<PlaylistItem> moved, kept;
    int insertAt = 0;  // the destination counted among the items that stay
    for (int index = 0; index < count; ++index) {
        const bool moving = std::binary_search(offsets.begin(), offsets.end(), index);
        if (moving) moved.push_back(std::move(playlist.items[index]));
        else {
            if (index < destination) ++insertAt;
            kept.push_back(std::move(playlist.items[index]));
        }
    }
    kept.insert(kept.begin() + insertAt, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
    playlist.items = std::move(kept);
}

void moveItem(MediaPlaylist& playlist, const Uuid& itemID, long long by) {
    const auto index = playlist.indexOfItem(itemID);
    if (!index) return;
    const long long last = static_cast<long long>(playlist.items.size()) - 1;
    // A step far beyond the list must not overflow before it is clamped.
    const long long step = std::clamp(by, -last - 1, last + 1);
    const long long target = std::clamp(*index + step, 0LL, last);
    if (target == *index) return;
    PlaylistItem item = std::move(playlist.items[*index]);
    playlist.items.erase(playlist.items.begin() + *index);
    playlist.items.insert(playlist.items.begin() + target, std::move(item));
}

void setItemDuration(MediaPlaylist& playlist, const Uuid& itemID, std::optional<double> seconds) {
    const auto index = playlist.indexOfItem(itemID);
    if (!index) return;
    std::optional<double>& duration = playlist.items[*index].durationOverride;
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) duration.reset();
    else duration = std::min(*seconds, maximumItemSeconds);
}

void makeHoldingItem(MediaPlaylist& playlist, const Uuid& assetID) {
    auto& items = playlist.items;
    if (items.size() >= 2) {
        const auto found =
            std::find_if(items.begin(), items.end(), [&](const PlaylistItem& item) { return item.assetID == assetID; });
        if (found == items.begin()) return;
        if (found == items.end()) {
            items.insert(items.begin(), newItem(assetID));
            return;
        }
        std::rotate(items.begin(), found, std::next(found));
        return;
    }
    if (items.size() == 1 && items.front().assetID == assetID) return;
    items = {newItem(assetID)};
}

}  // namespace velmorant::PlaylistEdits
