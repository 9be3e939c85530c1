#pragma once
// The one store of the operator's media: assets referenced in place, folders and playlists,
// kept as "media-library.json". Every committed change is saved whole on ".media.persist", in
// commit order, and announced to the `connectChange` listeners on the main executor. Imports,
// availability refreshes and thumbnail restore run on their own serial queues.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/MainExecutor.h"
#include "base/OperatorError.h"
#include "base/SerialQueue.h"
#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "media/MediaFolder.h"
#include "media/MediaImport.h"
#include "media/MediaPlaylist.h"
#include "media/ThumbnailService.h"

namespace velmorant {

class ThumbnailImageCache;

class MediaLibrary : public std::enable_shared_from_this<MediaLibrary> {
public:
    struct Document {
        std::vector<MediaAsset> assets;
        std::vector<MediaFolder> folders = MediaFolder::builtIn();
        std::vector<MediaPlaylist> playlists = MediaPlaylist::builtIn();

        bool operator==(const Document&) const = default;

        /// Inserts each missing built-in playlist after the last playlist of the built-in kinds
        /// before it; a copy whose id is taken gets a new one. True when any was added.
        bool addMissingBuiltIns();
        /// Absent "assets" means none, absent "folders"/"playlists" the built-ins; a wrong type
        /// or an element that does not read throws JsonDecodeError.
        static Document fromJson(const nlohmann::json& json);
        /// All three members, keys sorted.
        nlohmann::json toJson() const;
    };

    struct Location {
        std::filesystem::path url;
        bool missing = false;
        bool operator==(const Location&) const = default;
    };

    class RelinkError : public OperatorError {
    public:
        enum class Case { fileNotFound, wrongKind, notInLibrary };
        static RelinkError fileNotFound(std::string name);
        static RelinkError wrongKind(std::string name, MediaKind kind);
        static RelinkError notInLibrary();
        Case kind() const { return case_; }
        const std::string& name() const { return name_; }
        MediaKind assetKind() const { return assetKind_; }
        std::string errorDescription() const { return what(); }
        bool operator==(const RelinkError& other) const {
            return case_ == other.case_ && name_ == other.name_ && assetKind_ == other.assetKind_;
        }

    private:
        RelinkError(Case c, std::string name, MediaKind kind, const std::string& text)
            : OperatorError(text), case_(c), name_(std::move(name)), assetKind_(kind) {}
        Case case_;
        std::string name_;
        MediaKind assetKind_;
    };

    static constexpr const char* fileName = "media-library.json";

    /// Loads "media-library.json" from `directory`, else from $XDG_DATA_HOME/velmorant
    /// (default ~/.local/share/velmorant). Never fails. `main` runs the announcements and the
    /// callbacks of import and refresh; `clock` times the batches of import and thumbnail
    /// restore; `imageCache` hears of restored thumbnails (the process's cache when null).
    MediaLibrary(std::optional<std::filesystem::path> directory, std::shared_ptr<ThumbnailService> thumbnails,
                 MainExecutor& main, HostClock& clock = HostClock::system(),
                 ThumbnailImageCache* imageCache = nullptr);
    ~MediaLibrary();
    MediaLibrary(const MediaLibrary&) = delete;
    MediaLibrary& operator=(const MediaLibrary&) = delete;

    /// Runs what the queues hold (imports, refreshes, restores, then saves) and refuses nothing
    /// after; idempotent. Not to be called on one of the library's queues.
    void shutdown();

    /// The application's data folder: $XDG_DATA_HOME/velmorant (default ~/.local/share/velmorant).
    static std::filesystem::path defaultDirectory();

    const std::filesystem::path& url() const { return url_; }
    Document document() const;
    /// Called on the main executor with the document after every committed change, in order.
    [[nodiscard]] Connection connectChange(std::function<void(const Document&)> listener);
    /// Returns when every save queued before the call has been written.
    void waitForPendingSaves();
    /// Returns when the work queued before the call (imports, refreshes, restores and the saves
    /// they queue) has run. Not to be called on one of the library's queues.
    void waitForPendingWork();
    /// Assets whose thumbnail could not be made again although their file is there.
    std::set<Uuid> thumbnailRestoreFailed();
    /// The first asset of each id.
    std::map<Uuid, MediaAsset> assetsByID() const;

    /// A component ".Trash", ".Trashes" or ".Trash-<uid>", or inside $XDG_DATA_HOME/Trash.
    static bool isInTrash(const std::filesystem::path& url);
    static std::string cleanName(const std::string& name, const std::string& fallback);
    /// Where the asset's file is: through its bookmark, else its stored URL.
    static Location locate(const MediaAsset& asset);
    /// The asset's bookmark bytes for `file` (none when the file cannot be examined).
    static std::optional<std::vector<uint8_t>> makeBookmark(const std::filesystem::path& file);

    // Lookups and edits.
    std::optional<MediaPlaylist> playlist(const Uuid& id) const;
    std::optional<MediaPlaylist> playlist(PlaylistKind kind) const;
    void update(const MediaPlaylist& playlist);
    void update(const MediaAsset& asset);
    void setFavorite(const Uuid& assetID, bool favorite);
    void markUsed(const Uuid& assetID);
    void move(const std::set<Uuid>& assetIDs, const std::optional<Uuid>& to);
    MediaFolder addFolder(const std::string& name);
    void renameFolder(const Uuid& id, const std::string& to);
    void removeFolder(const Uuid& id);
    MediaPlaylist addPlaylist(const std::string& named);
    void removePlaylist(const Uuid& id);
    std::optional<MediaPlaylist> modifyPlaylist(const Uuid& id, const std::function<void(MediaPlaylist&)>& change);
    void remove(const std::set<Uuid>& assetIDs);

    // Availability.
    bool checkAvailable(const Uuid& assetID);
    void refreshMissing(std::function<void(std::vector<Uuid>)> completion = {});

    // Import.
    void importItems(std::vector<std::filesystem::path> urls, std::optional<Uuid> into,
                     std::function<void(int64_t done, int64_t total)> progress,
                     std::function<void(MediaImportReport)> completion);
    void importFiles(std::vector<std::filesystem::path> urls, std::optional<Uuid> into,
                     std::function<void(std::vector<MediaAsset>)> completion);

    // Relink.
    std::vector<Uuid> relink(const Uuid& assetID, const std::filesystem::path& to);
    int relinkAll(const std::vector<Uuid>& ids, const std::filesystem::path& inFolder);
    std::vector<Uuid> relinkCandidates(const std::filesystem::path& inFolder, const std::set<Uuid>& excluding) const;

    // Internals shared by the operations above.
    void mutate(const std::function<void(Document&)>& change);
    bool mutateIfChanged(const std::function<bool(Document&)>& change);
    void persist(Document snapshot);

private:
    void load();
    void save(std::shared_ptr<const Document> snapshot);
    void announce(std::shared_ptr<const Document> snapshot);
    void importRun(const std::vector<std::filesystem::path>& urls, const std::optional<Uuid>& into,
                   const std::function<void(int64_t, int64_t)>& progress,
                   const std::function<void(MediaImportReport)>& completion);
    void reprobe(const Uuid& assetID);
    void restoreThumbnails();
    /// `isInTrash` with the freedesktop trash folder worked out by the caller.
    static bool inTrash(const std::filesystem::path& url, const std::string& trash);

    const std::filesystem::path url_;
    const std::shared_ptr<ThumbnailService> thumbnails_;
    MainExecutor& main_;
    HostClock& clock_;
    ThumbnailImageCache* const imageCache_;

    mutable std::mutex lock_;
    Document doc_;
    /// Set when an existing file could not be read nor set aside: nothing is written over it.
    bool saveBlocked_ = false;
    std::set<Uuid> thumbnailRestoreFailed_;  // thumbnail queue only

    // Shared with the announcements queued on the main executor, which may run after teardown.
    const std::shared_ptr<Signal<const Document&>> changed_ = std::make_shared<Signal<const Document&>>();

    // Declared so that teardown drains the producers first and the save queue last.
    SerialQueue persistQueue_{"com.torvanel.Velmorant.media.persist", SerialQueue::Priority::utility};
    SerialQueue thumbnailQueue_{"com.torvanel.Velmorant.media.thumbnails", SerialQueue::Priority::utility};
    SerialQueue checkQueue_{"com.torvanel.Velmorant.media.check", SerialQueue::Priority::utility};
    SerialQueue importQueue_{"com.torvanel.Velmorant.media.import", SerialQueue::Priority::userInitiated};
    std::once_flag shutdownOnce_;
};

}  // namespace velmorant
