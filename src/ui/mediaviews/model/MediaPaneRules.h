#pragma once
// The Media pane's own rules, pure over plain library values: the header and empty-state texts,
// the entries of the source and sort menus, which folder bar shows, the folder counts, the
// selection count, the More menu's entries, the delete-folder texts and the drawer's playlist
// height. The widgets copy what they need out of the model and call these.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "media/MediaFolder.h"
#include "media/MediaPlaylist.h"
#include "ui/mediaviews/model/MediaPool.h"

namespace velmorant::MediaPaneRules {

/// "0 items", "1 item", "12 items · 2 missing", over the whole library.
std::string headerStatus(const std::vector<MediaAsset>& library);
/// "1 item", "12 items".
std::string itemCount(size_t count);

struct EmptyTexts {
    std::string title;
    std::string detail;
    bool operator==(const EmptyTexts&) const = default;
};
/// What the browser says when the pool is empty; a search of any character, spaces included,
/// wins over the source. `sourceTitle` is the source menu's title.
EmptyTexts emptyTexts(const MediaPoolSource& source, const std::string& search, const std::string& sourceTitle);
/// Whether the empty browser offers Add Media: under All Media and a folder only.
bool showsAddButton(const MediaPoolSource& source);

/// One item of the source menu.
struct SourceEntry {
    std::string title;
    std::string symbol;
    MediaPoolSource source;
    bool checked = false;
    /// Of the "Folders" section (else of the unnamed first one).
    bool folder = false;
    bool operator==(const SourceEntry&) const = default;
};
/// All Media, Favorites, Recently Used, "Missing (N)" (when N > 0 or the source is Missing),
/// then one entry per folder in library order; the entry equal to `source` is checked.
std::vector<SourceEntry> sourceEntries(const std::vector<MediaAsset>& library, const std::vector<MediaFolder>& folders,
                                       const MediaPoolSource& source);
/// The title of the stored sort text: its case's, "Name" when it names none.
std::string sortTitle(const std::string& sortRaw);
/// Whether the stored sort text is exactly the raw value of `sort` (the menu's check).
bool sortChecked(const std::string& sortRaw, MediaPoolSort sort);
/// The help of a layout button.
std::string layoutHelp(MediaPoolLayout layout);
/// The help of Add Media…: " to <folder>." under an existing folder, "." otherwise.
std::string addMediaHelp(const std::optional<MediaFolder>& currentFolder);

enum class FolderBarForm { chips, header, none };
/// The chips under All Media with no search typed (a space counts), the open folder's header
/// while the folder exists, else nothing.
FolderBarForm folderBarForm(const MediaPoolSource& source, const std::string& search,
                            const std::optional<MediaFolder>& currentFolder);
/// How many assets each folder holds, in one pass over the library.
std::map<Uuid, int> folderCounts(const std::vector<MediaAsset>& library);

std::string deleteFolderTitle(const std::string& folderName);
std::string deleteFolderMessage(int count);

/// "3 of 12 selected", or the pool's item count.
std::string selectionCountText(size_t selected, size_t shown);
/// "3 selected", or the count text.
std::string selectionCountAccessibleName(size_t selected, size_t shown);
/// The Remove button's help, with the reason the selection cannot go when there is one.
std::string removeHelp(const std::optional<std::string>& blockReason);

/// The entries of the More menu for the selected assets found in the library, in order.
enum class MoreItem { favorites, showInFileManager, showInPreview, takeToProgram, holdingSlide, locate, remove };
struct MoreEntry {
    MoreItem item;
    std::string title;
    std::string help;
    /// A separator comes before this entry.
    bool separatorBefore = false;
    bool destructive = false;
    bool operator==(const MoreEntry&) const = default;
};
std::vector<MoreEntry> moreEntries(const std::vector<MediaAsset>& assets);
/// Whether the favourites entry reads "Remove from Favorites": some assets, all favourites.
bool allFavorites(const std::vector<MediaAsset>& assets);

/// The unfolded drawer playlist panel's height: 38 per item + 116 (171 for none or an empty
/// playlist), capped at max(200, 0.42 × paneHeight), or 300 before the first layout. The
/// playlist measured is the selected one, else the first Pre-Show.
double playlistHeight(const std::vector<MediaPlaylist>& playlists, const std::optional<Uuid>& selectedPlaylistID,
                      double paneHeight);

}  // namespace velmorant::MediaPaneRules
