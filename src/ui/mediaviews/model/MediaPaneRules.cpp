/*
 * Computes the Media pane's texts, menu entries and panel height from values passed in, with no
 * state of its own. Callers supply the library, folders, source and selection, and must call again
 * when one of these changes. Several results lean on shared helpers: itemCount words both the
 * header and the selection count, and allFavorites decides the title of the first More entry. Sort
 * and layout names come from the pool's own functions.
 */
#include "ui/mediaviews/model/MediaPaneRules.h"

#include <algorithm>

namespace velmorant::MediaPaneRules {

namespace {
// Used for All Media and for a folder, the same two sources for which showsAddButton is true,
// since the text tells the user to click Add Media.
const char* const noMediaDetail =
    "Drop videos, images or folders here, or click Add Media. MP4, MOV, ProRes, H.264, H.265, PNG, JPEG and HEIF "
    "work.";
}

std::string itemCount(size_t count) { return count == 1 ? "1 item" : std::to_string(count) + " items"; }

std::string headerStatus(const std::vector<MediaAsset>& library) {
    const auto missing = std::count_if(library.begin(), library.end(), [](const MediaAsset& a) { return a.missing; });
    std::string text = itemCount(library.size());
    if (missing > 0) text += " \u00B7 " + std::to_string(missing) + " missing";
    return text;
}

EmptyTexts emptyTexts(const MediaPoolSource& source, const std::string& search, const std::string& sourceTitle) {
    if (!search.empty()) return {"No Results", "Nothing in " + sourceTitle + " matches \u201C" + search + "\u201D."};
    switch (source.kind) {
        case MediaPoolSource::Kind::all: return {"No Media", noMediaDetail};
        case MediaPoolSource::Kind::favorites: return {"No Favorites", "Choose More \u203A Add to Favorites to keep media here."};
        case MediaPoolSource::Kind::recent: return {"Nothing Used Yet", "Media you put on Program shows here."};
        case MediaPoolSource::Kind::missing: return {"Nothing Missing", "Every file in Media is where it should be."};
        case MediaPoolSource::Kind::folder: return {"Empty Folder", noMediaDetail};
    }
    return {"No Media", noMediaDetail};
}

bool showsAddButton(const MediaPoolSource& source) {
    return source.kind == MediaPoolSource::Kind::all || source.kind == MediaPoolSource::Kind::folder;
}

std::vector<SourceEntry> sourceEntries(const std::vector<MediaAsset>& library, const std::vector<MediaFolder>& folders,
                                       const MediaPoolSource& source) {
    std::vector<SourceEntry> entries;
    const auto add = [&](std::string title, std::string symbol, MediaPoolSource tag, bool folder) {
        // Compared before the next line moves `tag` away. The comparison covers the folder id as
        // well as the kind, so with one folder open the other folders stay unchecked.
        const bool checked = tag == source;
        entries.push_back({std::move(title), std::move(symbol), std::move(tag), checked, folder});
    };
    add("All Media", "photo.on.rectangle", MediaPoolSource::all(), false);
    add("Favorites", "star", MediaPoolSource::favorites(), false);
    add("Recently Used", "clock", MediaPoolSource::recent(), false);
    const auto missing = std::count_if(library.begin(), library.end(), [](const MediaAsset& a) { return a.missing; });
    // The open source keeps its entry at a count of 0, as "Missing (0)"; otherwise relinking the
    // last file would leave the menu with no checked entry.
    if (missing > 0 || source.kind == MediaPoolSource::Kind::missing)
        add("Missing (" + std::to_string(missing) + ")", "exclamationmark.triangle", MediaPoolSource::missing(), false);
    for (const MediaFolder& folder : folders) add(folder.name, "folder", MediaPoolSource::folder(folder.id), true);
    return entries;
}

std::string sortTitle(const std::string& sortRaw) { return std::string(title(mediaPoolSortFromRaw(sortRaw))); }

// Compares the stored text itself, without the fallback that sortTitle gets from
// mediaPoolSortFromRaw. For a stored "size", sortTitle gives "Name" while no sort in the menu is
// checked.
bool sortChecked(const std::string& sortRaw, MediaPoolSort sort) { return rawValue(sort) == sortRaw; }

std::string layoutHelp(MediaPoolLayout layout) {
    return std::string(title(layout)) + ". Shows the pool as a " +
           (layout == MediaPoolLayout::grid ? "grid of thumbnails"
                                            : "list with duration, resolution, frame rate, audio and size") +
           ".";
}

std::string addMediaHelp(const std::optional<MediaFolder>& currentFolder) {
    std::string help = "Add Media (Ctrl+Shift+I). Adds videos, images or whole folders";
    if (currentFolder) help += " to " + currentFolder->name;
    return help + ".";
}

FolderBarForm folderBarForm(const MediaPoolSource& source, const std::string& search,
                            const std::optional<MediaFolder>& currentFolder) {
    // A search under All Media fails this test and then gets no bar unless a current folder is
    // passed. An open folder keeps its header during a search, because the next test ignores
    // `search`.
    if (source.kind == MediaPoolSource::Kind::all && search.empty()) return FolderBarForm::chips;
    if (currentFolder) return FolderBarForm::header;
    return FolderBarForm::none;
}

std::map<Uuid, int> folderCounts(const std::vector<MediaAsset>& library) {
    // Folders without assets get no key, so a lookup that finds nothing means zero. Assets outside
    // a folder aren't counted.
    std::map<Uuid, int> counts;
    for (const MediaAsset& asset : library)
        if (asset.folderID) ++counts[*asset.folderID];
    return counts;
}

std::string deleteFolderTitle(const std::string& folderName) { return "Delete the folder \u201C" + folderName + "\u201D?"; }

std::string deleteFolderMessage(int count) {
    if (count <= 0) return "The folder is empty.";
    // One item gives "Its item moves to All Media.", three give "Its 3 items move to All Media.";
    // the number is left out for one.
    return std::string("Its ") + (count == 1 ? "item moves" : std::to_string(count) + " items move") +
           " to All Media. Files stay on disk.";
}

std::string selectionCountText(size_t selected, size_t shown) {
    if (selected > 0) return std::to_string(selected) + " of " + std::to_string(shown) + " selected";
    return itemCount(shown);
}

std::string selectionCountAccessibleName(size_t selected, size_t shown) {
    // With 3 of 12 selected this gives "3 selected", without the total; with nothing selected both
    // functions give the same text.
    return selected > 0 ? std::to_string(selected) + " selected" : selectionCountText(selected, shown);
}

std::string removeHelp(const std::optional<std::string>& blockReason) {
    if (blockReason) return "Remove from Media (Backspace). " + *blockReason;
    return "Remove from Media (Backspace). Takes the selection out of Media and its playlists; the files stay on disk.";
}

bool allFavorites(const std::vector<MediaAsset>& assets) {
    // The emptiness test is needed because all_of is true for an empty range, which would offer
    // "Remove from Favorites" with nothing selected.
    return !assets.empty() && std::all_of(assets.begin(), assets.end(), [](const MediaAsset& a) { return a.isFavorite; });
}

std::vector<MoreEntry> moreEntries(const std::vector<MediaAsset>& assets) {
    std::vector<MoreEntry> entries;
    entries.push_back({MoreItem::favorites, allFavorites(assets) ? "Remove from Favorites" : "Add to Favorites", {}});
    entries.push_back({MoreItem::showInFileManager, "Show in File Manager", {}});
    // These actions work on one asset, so they appear only for a single selection. Two or more
    // assets, or none, leave three entries: favorites, file manager and remove. A single missing
    // asset gets all seven.
    if (assets.size() == 1) {
        entries.push_back({MoreItem::showInPreview, "Show in Preview", {}, true});
        entries.push_back({MoreItem::takeToProgram, "Take to Program", {}});
        entries.push_back({MoreItem::holdingSlide, "Use as Holding Slide",
                           "Use as Holding Slide. Viewers see it while the delay builds."});
        if (assets.front().missing) entries.push_back({MoreItem::locate, "Locate\u2026", {}});
    }
    // The two flags set this entry apart: a separator comes before it and it is marked
    // destructive.
    entries.push_back({MoreItem::remove, "Remove from Media\u2026", {}, true, true});
    return entries;
}

double playlistHeight(const std::vector<MediaPlaylist>& playlists, const std::optional<Uuid>& selectedPlaylistID,
                      double paneHeight) {
    // Points into `playlists`, so it's valid only during this call; null means that no playlist
    // qualified.
    const MediaPlaylist* measured = nullptr;
    if (selectedPlaylistID)
        for (const MediaPlaylist& playlist : playlists)
            if (playlist.id == *selectedPlaylistID) {
                // A selected playlist is measured even when it's empty, which gives 171; the
                // Pre-Show search below runs only when no id was given or the id matches no
                // playlist.
                measured = &playlist;
                break;
            }
    if (!measured)
        for (const MediaPlaylist& playlist : playlists)
            if (playlist.kind == PlaylistKind::preShow) {
                measured = &playlist;
                break;
            }
    // Two items need 38 × 2 + 116 = 192 and ten need 496. One item gives 154, which is less than
    // the 171 of an empty playlist.
    const double content = measured && !measured->items.empty() ? 38.0 * double(measured->items.size()) + 116.0 : 171.0;
    // A pane 1000 high caps the panel at 420, so ten items are cut from 496 to 420. At 400 high,
    // 0.42 gives only 168 and the floor of 200 applies. A height of zero or less counts as not
    // laid out yet.
    const double cap = paneHeight > 0 ? std::max(200.0, 0.42 * paneHeight) : 300.0;
    return std::min(content, cap);
}

}  // namespace velmorant::MediaPaneRules
