#pragma once
// Which library assets the Media pane shows, in which order and laid out how, and the one pure
// query that turns the library's asset list into what the grid or the list shows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCollatorSortKey>

#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "media/MediaFolder.h"

namespace velmorant {

/// Which assets the pool admits. Never persisted.
struct MediaPoolSource {
    enum class Kind { folder, all, favorites, recent, missing };
    Kind kind = Kind::all;
    /// The folder of a `folder` source; none for the others.
    std::optional<Uuid> folderID;

    static MediaPoolSource folder(const Uuid& id) { return {Kind::folder, id}; }
    static MediaPoolSource all() { return {}; }
    static MediaPoolSource favorites() { return {Kind::favorites, std::nullopt}; }
    static MediaPoolSource recent() { return {Kind::recent, std::nullopt}; }
    static MediaPoolSource missing() { return {Kind::missing, std::nullopt}; }

    bool admits(const MediaAsset& asset) const;
    /// "All Media", …; a folder's name, or "Folder" when `folders` has no folder of that id.
    std::string title(const std::vector<MediaFolder>& folders) const;
    std::string_view symbol() const;
    bool operator==(const MediaPoolSource&) const = default;
};

enum class MediaPoolSort { name, dateAdded, duration, lastUsed };
inline constexpr MediaPoolSort allMediaPoolSorts[] = {MediaPoolSort::name, MediaPoolSort::dateAdded,
                                                      MediaPoolSort::duration, MediaPoolSort::lastUsed};
std::string_view rawValue(MediaPoolSort sort);
std::string_view title(MediaPoolSort sort);
/// A stored text that is no raw value reads as `name`.
MediaPoolSort mediaPoolSortFromRaw(std::string_view raw);

enum class MediaPoolLayout { grid, list };
std::string_view rawValue(MediaPoolLayout layout);
std::string_view title(MediaPoolLayout layout);
std::string_view symbol(MediaPoolLayout layout);
/// `list` for exactly "list", `grid` for anything else.
MediaPoolLayout mediaPoolLayoutFromRaw(std::string_view raw);

/// The collation keys of a library's asset names, made once for one asset list (one library
/// document) so that the queries of every redraw over that list collate no name again. Built in
/// the current locale; valid only for the list it was made from.
class MediaPoolNameKeys {
public:
    explicit MediaPoolNameKeys(const std::vector<MediaAsset>& assets);
    ~MediaPoolNameKeys();
    size_t size() const;
    const QCollatorSortKey& key(size_t index) const;

private:
    std::vector<QCollatorSortKey> keys_;
};

namespace MediaPoolQuery {

/// The admitted assets, copied, in display order: source filter, then name search (trimmed;
/// case-insensitive, diacritics and inner spaces significant; a blank search drops nothing),
/// then a stable sort. Names order as a file manager orders them: `QCollator` in the current
/// locale, case ignored, digit runs by value. Stateless.
/// `keys`, when given, must have been made from `assets`; names are then not collated again.
std::vector<MediaAsset> assets(const std::vector<MediaAsset>& assets, const MediaPoolSource& source,
                               std::string_view search, MediaPoolSort sort, const MediaPoolNameKeys* keys = nullptr);

}  // namespace MediaPoolQuery

}  // namespace velmorant
