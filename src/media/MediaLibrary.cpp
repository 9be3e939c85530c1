/*
 * Holds the media document in memory, loads it at construction and saves a whole snapshot after a
 * change. An edit goes through mutateIfChanged, which alters doc_ under lock_, queues the write on
 * persistQueue_ and posts the announcement to the main executor; document and assetsByID hand out
 * copies. When the existing file can be neither read nor set aside, saveBlocked_ makes save
 * refuse. Loading also works out where each asset's file is now, from its bookmark first and its
 * stored path second.
 */
#include "media/MediaLibrary.h"

#include <algorithm>
#include <cstdlib>

#include "base/FileUrl.h"
#include "base/Json.h"
#include "base/SetAside.h"
#include "base/WholeFile.h"
#include "diagnostics/AppLog.h"
#include "media/FileBookmark.h"
#include "media/ThumbnailImageCache.h"

namespace velmorant {
namespace {

/// $XDG_DATA_HOME when absolute, else ~/.local/share.
std::filesystem::path dataHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data && std::filesystem::path(data).is_absolute()) return data;
    const char* home = std::getenv("HOME");
    // Without HOME the root takes its place, which gives /.local/share.
    return std::filesystem::path(home && *home ? home : "/") / ".local" / "share";
}

// An absent or null key gives the fallback, but an empty array is a value and gives an empty list.
// An element that read rejects throws and ends the whole reading.
template <class T, class F>
std::vector<T> readArray(const nlohmann::json& json, const char* key, F&& read, std::vector<T> fallback) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return fallback;
    if (!it->is_array()) throw JsonDecodeError(std::string(key) + ": expected an array");
    std::vector<T> out;
    out.reserve(it->size());
    for (const auto& element : *it) out.push_back(read(element));
    return out;
}

std::string encodeDocument(const MediaLibrary::Document& document) {
    // Invalid UTF-8 in a name becomes U+FFFD in the file rather than failing the save.
    const std::string text = document.toJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    // Every slash is written escaped, as the library file always has been; readers take both
    // forms. Pretty-printed JSON holds slashes only inside strings, so each one is escaped here.
    std::string out;
    // Leaves room for one slash in eight characters; with more of them the string just grows.
    out.reserve(text.size() + text.size() / 8 + 1);
    for (char c : text) {
        if (c == '/') out += '\\';
        out += c;
    }
    return out + "\n";
}

}  // namespace

// MARK: Document

bool MediaLibrary::Document::addMissingBuiltIns() {
    const auto& builtIns = MediaPlaylist::builtIn();
    bool added = false;
    for (size_t i = 0; i < builtIns.size(); ++i) {
        const auto& builtIn = builtIns[i];
        auto hasKind = [&](PlaylistKind kind) {
            return std::any_of(playlists.begin(), playlists.end(), [&](const auto& p) { return p.kind == kind; });
        };
        if (hasKind(builtIn.kind)) continue;
        // The new playlist goes right after the last one whose kind comes earlier in the built-in
        // order, or to the front if there is none. Say the second built-in is missing from a list
        // of first, custom, third: the scan from the back stops at the first, so index is 1 and
        // the result is first, second, custom, third.
        size_t index = 0;
        for (size_t k = playlists.size(); k-- > 0;) {
            const bool earlierKind = std::any_of(builtIns.begin(), builtIns.begin() + long(i),
                                                 [&](const auto& b) { return b.kind == playlists[k].kind; });
            if (earlierKind) {
                index = k + 1;
                break;
            }
        }
        MediaPlaylist copy = builtIn;
        // The built-in's fixed id may already belong to a playlist of another kind; a random one
        // keeps ids unique.
        if (std::any_of(playlists.begin(), playlists.end(), [&](const auto& p) { return p.id == copy.id; }))
            copy.id = Uuid::random();
        playlists.insert(playlists.begin() + long(std::min(index, playlists.size())), std::move(copy));
        added = true;
    }
    return added;
}

MediaLibrary::Document MediaLibrary::Document::fromJson(const nlohmann::json& json) {
    Json::requireObject(json, "media library");
    Document document;
    document.assets = readArray<MediaAsset>(json, "assets", mediaAssetFromJson, {});
    // Without the key the built-in folders are used, and likewise the built-in playlists below;
    // assets start empty.
    document.folders = readArray<MediaFolder>(json, "folders", mediaFolderFromJson, MediaFolder::builtIn());
    document.playlists = readArray<MediaPlaylist>(json, "playlists", mediaPlaylistFromJson, MediaPlaylist::builtIn());
    return document;
}

nlohmann::json MediaLibrary::Document::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    auto& assetsJson = json["assets"] = nlohmann::json::array();
    // Qualified because the member toJson hides the free functions of the same name.
    for (const auto& asset : assets) assetsJson.push_back(velmorant::toJson(asset));
    // Written even when empty, since fromJson would take an absent key for the built-in folders.
    auto& foldersJson = json["folders"] = nlohmann::json::array();
    for (const auto& folder : folders) foldersJson.push_back(velmorant::toJson(folder));
    auto& playlistsJson = json["playlists"] = nlohmann::json::array();
    for (const auto& playlist : playlists) playlistsJson.push_back(velmorant::toJson(playlist));
    return json;
}

// MARK: Relink errors

MediaLibrary::RelinkError MediaLibrary::RelinkError::fileNotFound(std::string name) {
    // Built in a statement of its own because name is moved in the next one, where the order in
    // which arguments are evaluated is not fixed.
    const std::string text = name + " can't be found.";
    return RelinkError(Case::fileNotFound, std::move(name), MediaKind::video, text);
}

MediaLibrary::RelinkError MediaLibrary::RelinkError::wrongKind(std::string name, MediaKind kind) {
    const std::string text =
        name + " is not " + (kind == MediaKind::image ? "an image" : "a video") + ", like the missing item.";
    return RelinkError(Case::wrongKind, std::move(name), kind, text);
}

MediaLibrary::RelinkError MediaLibrary::RelinkError::notInLibrary() {
    return RelinkError(Case::notInLibrary, {}, MediaKind::video, "That item is no longer in Media.");
}

// MARK: Store

MediaLibrary::MediaLibrary(std::optional<std::filesystem::path> directory, std::shared_ptr<ThumbnailService> thumbnails,
                           MainExecutor& main, HostClock& clock, ThumbnailImageCache* imageCache)
    : url_((directory ? *directory : defaultDirectory()) / fileName),
      thumbnails_(std::move(thumbnails)),
      main_(main),
      clock_(clock),
      imageCache_(imageCache) {
    // A directory that cannot be made does not stop the library: it works in memory, and a save
    // that fails is logged.
    std::error_code ignored;
    std::filesystem::create_directories(url_.parent_path(), ignored);
    load();
}

MediaLibrary::~MediaLibrary() { shutdown(); }

void MediaLibrary::shutdown() {
    // Reached from the destructor too, so queued tasks that use this object finish before its
    // members go. call_once makes a concurrent caller wait for the drain.
    std::call_once(shutdownOnce_, [this] { waitForPendingWork(); });
}

std::filesystem::path MediaLibrary::defaultDirectory() { return dataHome() / "velmorant"; }

// Runs inside the constructor, before another thread can reach the object, so doc_ is used without
// lock_.
void MediaLibrary::load() {
    std::string text, problem;
    const auto outcome = readWholeFile(url_, text, problem);
    bool addedBuiltIns = false;
    if (outcome == WholeFileOutcome::failed) {
        problem = "the file cannot be read: " + problem;
    } else if (outcome == WholeFileOutcome::read) {
        try {
            doc_ = Document::fromJson(nlohmann::json::parse(text));
            addedBuiltIns = doc_.addMissingBuiltIns();
        } catch (const std::exception& error) {
            // Broken syntax and a rejected field are treated alike: one bad record turns down the
            // whole file, and doc_ goes back to its default.
            problem = error.what();
            doc_ = Document{};
        }
    }
    if (!problem.empty()) {
        // Set the file aside rather than ever writing over it: its bytes stay on disk, and so do
        // the copies set aside at earlier launches.
        std::error_code error;
        const auto side = setAsideUnreadable(url_, error);
        if (error) {
            // From here on edits change only the copy in memory, because save returns early when
            // this is set.
            saveBlocked_ = true;
            AppLog::shared().error(LogCategory::storage, [&] {
                return "Media library could not be read (" + problem + ") nor set aside (" + error.message() +
                       "); changes will not be saved over it";
            });
        } else {
            AppLog::shared().error(LogCategory::storage, [&] {
                return "Media library could not be read (" + problem + "); kept as " + side.filename().string() +
                       ", starting empty";
            });
        }
    }
    // Files may have moved or gone since the last save, so both fields are worked out anew. The
    // result is not a reason to save; it reaches the disk with the next one.
    for (auto& asset : doc_.assets) {
        auto where = locate(asset);
        asset.url = where.url;
        asset.missing = where.missing;
    }
    if (addedBuiltIns) {
        AppLog::shared().notice(LogCategory::storage, [] { return "Media library: added the built-in Holding playlist"; });
        // Comes after the loop, so the snapshot already holds the locations just found.
        persist(doc_);
    }
}

MediaLibrary::Document MediaLibrary::document() const {
    std::lock_guard guard(lock_);
    return doc_;
}

Connection MediaLibrary::connectChange(std::function<void(const Document&)> listener) {
    return changed_->connect(std::move(listener));
}

void MediaLibrary::waitForPendingSaves() { persistQueue_.drain(); }

void MediaLibrary::waitForPendingWork() {
    importQueue_.drain();
    checkQueue_.drain();
    thumbnailQueue_.drain();
    // Drained last, so that saves queued by work on the other queues are written before this
    // returns.
    persistQueue_.drain();
}

std::set<Uuid> MediaLibrary::thumbnailRestoreFailed() {
    // The set is read on thumbnailQueue_ and not under lock_. If the call yields no result, the
    // answer is an empty set.
    return thumbnailQueue_.syncResult([this] { return thumbnailRestoreFailed_; }).value_or(std::set<Uuid>{});
}

std::map<Uuid, MediaAsset> MediaLibrary::assetsByID() const {
    std::map<Uuid, MediaAsset> byID;
    std::lock_guard guard(lock_);
    // emplace keeps the first asset when two share an id.
    for (const auto& asset : doc_.assets) byID.emplace(asset.id, asset);
    return byID;
}

void MediaLibrary::announce(std::shared_ptr<const Document> snapshot) {
    // Captures the shared signal and the snapshot but not this, so a task still waiting when the
    // library is destroyed has all it needs. Listeners see the document as it was at the commit,
    // even if doc_ has changed since.
    main_.post([signal = changed_, snapshot = std::move(snapshot)] { signal->emit(*snapshot); });
}

void MediaLibrary::mutate(const std::function<void(Document&)>& change) {
    mutateIfChanged([&](Document& document) {
        change(document);
        // Counts as a change whatever the callback did, so mutate saves and announces each time.
        return true;
    });
}

bool MediaLibrary::mutateIfChanged(const std::function<bool(Document&)>& change) {
    // The lock is held until both are queued, so saves and announcements keep commit order.
    std::lock_guard guard(lock_);
    // change runs under lock_, so it should work on the Document it is given and not call back
    // into the library. It may return false only if it altered nothing: an edit made before
    // returning false would stay in doc_ without being saved or announced.
    if (!change(doc_)) return false;
    // One immutable copy serves both the save and the announcement, so later edits cannot alter
    // what either of them sees.
    auto snapshot = std::make_shared<const Document>(doc_);
    save(snapshot);
    announce(std::move(snapshot));
    return true;
}

void MediaLibrary::persist(Document snapshot) { save(std::make_shared<const Document>(std::move(snapshot))); }

void MediaLibrary::save(std::shared_ptr<const Document> snapshot) {
    if (saveBlocked_) {
        AppLog::shared().error(LogCategory::storage, [] {
            return "Cannot save the media library: the existing file could not be read, so it is left alone";
        });
        return;
    }
    // Encoding and writing happen on the queue, which keeps lock_ held only briefly. Errors are
    // caught inside the task because no caller is left to receive them.
    persistQueue_.async([snapshot = std::move(snapshot), url = url_] {
        try {
            writeFileAtomically(url, encodeDocument(*snapshot));
        } catch (const std::exception& error) {
            AppLog::shared().error(LogCategory::storage,
                                   [&] { return std::string("Cannot save the media library: ") + error.what(); });
        }
    });
}

bool MediaLibrary::isInTrash(const std::filesystem::path& url) {
    return inTrash(url, (dataHome() / "Trash").lexically_normal().native());
}

// Looks at the text of the path only and resolves no links. Each component is tested in turn:
// "/mnt/usb/.Trash-1000/files/a.mov" matches by its third component, while ".Trash-old" and a bare
// ".Trash-" do not, since digits must follow the dash.
bool MediaLibrary::inTrash(const std::filesystem::path& url, const std::string& trash) {
    const std::string path = url.lexically_normal().native();
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view name(path.data() + start, end - start);
        if (name == ".Trash" || name == ".Trashes") return true;
        if (name.starts_with(".Trash-") && name.size() > 7 &&
            std::all_of(name.begin() + 7, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return true;
        start = end + 1;
    }
    // The character after the prefix must be a slash, or "/x/Trash2/a" would count as inside
    // "/x/Trash".
    return path.starts_with(trash) && (path.size() == trash.size() || path[trash.size()] == '/');
}

std::string MediaLibrary::cleanName(const std::string& name, const std::string& fallback) {
    constexpr const char* blanks = " \t\n\r\v\f";
    const auto first = name.find_first_not_of(blanks);
    if (first == std::string::npos) return fallback;
    // For "  Intro \n" the first kept index is 2 and the last is 6, so 5 characters remain:
    // "Intro". An empty or all-blank name has returned the fallback above, untrimmed.
    return name.substr(first, name.find_last_not_of(blanks) - first + 1);
}

std::optional<std::vector<uint8_t>> MediaLibrary::makeBookmark(const std::filesystem::path& file) {
    if (auto record = FileBookmark::make(file)) return record->encode();
    // No bookmark is not an error: locate then goes by the stored path.
    return std::nullopt;
}

MediaLibrary::Location MediaLibrary::locate(const MediaAsset& asset) {
    const std::string trash = (dataHome() / "Trash").lexically_normal().native();
    auto isInTrash = [&](const std::filesystem::path& url) { return inTrash(url, trash); };
    // An undecodable bookmark, one that does not resolve and one that leads into the trash all
    // fall through to the stored path.
    if (asset.bookmark) {
        if (auto record = FileBookmark::decode(*asset.bookmark)) {
            // A resolved path names a file that was there when it was resolved.
            if (auto resolved = record->resolve(); resolved && !isInTrash(*resolved)) return {*resolved, false};
        }
    }
    std::error_code error;
    // A file in the trash counts as missing although it exists. The error_code overload gives
    // false on failure, so an unreachable path is missing too.
    const bool present = !isInTrash(asset.url) && std::filesystem::exists(asset.url, error);
    // The stored path is returned even for a missing file, so the asset keeps its last known
    // place.
    return {asset.url, !present};
}

}  // namespace velmorant
