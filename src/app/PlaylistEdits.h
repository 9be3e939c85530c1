#pragma once
// The changes the operator's playlist operations make to one playlist, as plain functions over
// the value. The model applies them through the library (`AppState::editPlaylist`), which
// commits and tells the engines only when the playlist really changed; so a change here that
// leaves the playlist equal is what "nothing happens" means.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Uuid.h"
#include "media/MediaPlaylist.h"

namespace velmorant::PlaylistEdits {

/// The longest duration an item may be given: one day.
inline constexpr double maximumItemSeconds = 86'400;

/// A new item for the asset: fresh id, no duration override, loop off, no transition, no in point.
PlaylistItem newItem(const Uuid& assetID);

/// Appends one new item per asset id, in order; assets already listed are appended again.
void appendItems(MediaPlaylist& playlist, const std::vector<Uuid>& assetIDs);

/// The name trimmed of white space and line ends; none when nothing is left.
std::optional<std::string> cleanPlaylistName(const std::string& name);

/// Renames a custom playlist; the built-in ones keep their names.
void rename(MediaPlaylist& playlist, const std::string& cleanName);

/// Moves the items at `fromOffsets` (offsets outside the list are dropped) so that they stand,
/// in their own order, before the item that stood at `toOffset` (clamped to 0…count; the count
/// means the end).
void moveItems(MediaPlaylist& playlist, const std::set<int>& fromOffsets, int toOffset);

/// Moves the item by a signed step, clamped to the first and last place; an unknown id does
/// nothing.
void moveItem(MediaPlaylist& playlist, const Uuid& itemID, long long by);

/// Sets the duration override of the first item with that id: a value that is not a finite
/// number above 0 clears it, and one above a day is stored as a day.
void setItemDuration(MediaPlaylist& playlist, const Uuid& itemID, std::optional<double> seconds);

/// Puts the asset first on the Holding playlist: with two or more items an item already showing
/// it moves to the front (keeping its settings), else a new item goes first; with one item or
/// none the list becomes exactly one item for the asset, unless that item already shows it.
void makeHoldingItem(MediaPlaylist& playlist, const Uuid& assetID);

}  // namespace velmorant::PlaylistEdits
