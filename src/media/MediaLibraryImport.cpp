// Import, relink, reprobe and thumbnail restore of the media library.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/Utf8.h"
#include "diagnostics/AppLog.h"
#include "media/MediaLibrary.h"
#include "media/ThumbnailImageCache.h"

namespace velmorant {
namespace {

// Used by import and by thumbnail restore. Every commit saves the whole document, so grouping
// results keeps a long run from saving once per file, while finished items still show up during
// the run.
constexpr int64_t batchInterval = 250'000'000;  // ns between stored batches

std::string fileNameOf(const std::filesystem::path& url) { return decodeUTF8(url.filename().string()); }

/// Path key → id over the assets; the earlier asset wins.
std::unordered_map<std::string, Uuid> keysOf(const std::vector<MediaAsset>& assets) {
    // `emplace` does not overwrite, which is what lets the earlier asset keep a key shared by two.
    std::unordered_map<std::string, Uuid> keys;
    keys.reserve(assets.size());
    for (const auto& asset : assets) keys.emplace(MediaImport::pathKey(asset.url), asset.id);
    return keys;
}

// The `error_code` overload keeps an unreadable path from throwing; it then counts as not there.
bool fileExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

// MARK: Import

void MediaLibrary::importItems(std::vector<std::filesystem::path> urls, std::optional<Uuid> into,
                               std::function<void(int64_t, int64_t)> progress,
                               std::function<void(MediaImportReport)> completion) {
    // `this` is captured raw, so a queued run relies on teardown draining this queue before the
    // members it uses are gone. Being serial, the queue runs imports one after the other.
    importQueue_.async([this, urls = std::move(urls), into, progress = std::move(progress),
                        completion = std::move(completion)] { importRun(urls, into, progress, completion); });
}

void MediaLibrary::importFiles(std::vector<std::filesystem::path> urls, std::optional<Uuid> into,
                               std::function<void(std::vector<MediaAsset>)> completion) {
    // The completion runs later on the main executor, when the library may be gone. The weak
    // pointer then fails to lock and the caller gets an empty list. The same happens if the
    // library is not owned by a `shared_ptr`.
    std::weak_ptr<MediaLibrary> weak = weak_from_this();
    importItems(std::move(urls), into, {}, [weak, completion = std::move(completion)](MediaImportReport report) {
        std::vector<MediaAsset> assets;
        if (auto library = weak.lock()) {
            // The report carries ids only, so the assets are read as they are now: one edited
            // since the import comes with its edits, and one already removed is left out.
            const auto byID = library->assetsByID();
            for (const auto& id : report.added)
                if (auto it = byID.find(id); it != byID.end()) assets.push_back(it->second);
        }
        if (completion) completion(std::move(assets));
    });
}

// Goes through the expanded files in order, sorting each into a skip or a pending asset, and
// stores pending assets in batches. Skips and presences carry the file's index because batches
// record theirs late; the final sort puts them back in file order. With no files, progress is
// still told 0 of 0 and completion still gets a report.
void MediaLibrary::importRun(const std::vector<std::filesystem::path>& urls, const std::optional<Uuid>& into,
                             const std::function<void(int64_t, int64_t)>& progress,
                             const std::function<void(MediaImportReport)>& completion) {
    std::vector<std::filesystem::path> unlisted;
    const auto files = MediaImport::expand(urls, &unlisted);
    for (const auto& folder : unlisted)
        AppLog::shared().warning(LogCategory::ui, [&] { return "Media import: could not read the folder " + decodeUTF8(folder.string()); });
    const auto total = int64_t(files.size());
    auto report = [&](int64_t done) {
        if (progress) main_.post([progress, done, total] { progress(done, total); });
    };
    report(0);

    // Assets probed but not yet stored. Their keys are distinct, since `seen` turns away repeats
    // before they get here.
    std::vector<std::pair<size_t, MediaAsset>> pending;
    std::vector<std::pair<size_t, MediaImportSkip>> skips;
    // The library id that stands for each file, whether new or already stored; it becomes
    // `inLibrary`.
    std::vector<std::pair<size_t, Uuid>> presence;
    std::vector<Uuid> added;
    std::unordered_set<std::string> seen;
    int64_t lastFlush = clock_.now();

    // A snapshot from the start of the run, which spares known files a probe. It is not updated:
    // repeats within the run are caught by `seen`, and assets stored by others meanwhile are
    // caught in `flush`.
    std::unordered_map<std::string, Uuid> existing;
    {
        std::vector<MediaAsset> assets;
        {
            std::lock_guard guard(lock_);
            assets = doc_.assets;
        }
        existing = keysOf(assets);
    }

    // Stores the pending assets in one mutation, checking each again against the document as it is
    // at that moment. A file that someone else added since the snapshot becomes a duplicate skip,
    // and the existing asset's id is recorded in its place.
    auto flush = [&] {
        std::vector<Uuid> newIDs;
        std::vector<std::pair<size_t, MediaAsset>> rejected;
        // Path keys are worked out before the lock is taken: they touch the file system.
        std::vector<std::string> pendingKeys;
        for (const auto& [index, asset] : pending) pendingKeys.push_back(MediaImport::pathKey(asset.url));
        // The keys of the stored assets are worked out without the lock (they touch the file
        // system); under it only an asset stored or relinked since then is keyed afresh.
        std::vector<MediaAsset> stored;
        {
            std::lock_guard guard(lock_);
            stored = doc_.assets;
        }
        // The URL is kept beside the key so that a relinked asset can be told apart: its key is
        // reused only while the URL is the same.
        std::unordered_map<Uuid, std::pair<std::filesystem::path, std::string>> known;
        for (const auto& asset : stored) known.emplace(asset.id, std::pair{asset.url, MediaImport::pathKey(asset.url)});
        // The callback also appends to `presence`, `rejected` and `newIDs`, so it counts on
        // running once per flush.
        mutateIfChanged([&](Document& document) {
            std::unordered_map<std::string, Uuid> current;
            for (const auto& asset : document.assets) {
                auto it = known.find(asset.id);
                current.emplace(it != known.end() && it->second.first == asset.url ? it->second.second
                                                                                  : MediaImport::pathKey(asset.url),
                                asset.id);
            }
            for (size_t i = 0; i < pending.size(); ++i) {
                auto& [index, asset] = pending[i];
                if (auto it = current.find(pendingKeys[i]); it != current.end()) {
                    presence.emplace_back(index, it->second);
                    rejected.emplace_back(index, asset);
                    continue;
                }
                presence.emplace_back(index, asset.id);
                newIDs.push_back(asset.id);
                document.assets.push_back(asset);
            }
            // False when every pending asset turned out to be stored already, as then the document
            // was not altered.
            return !newIDs.empty();
        });
        // Batches are flushed in file order, so `added` keeps that order without sorting.
        added.insert(added.end(), newIDs.begin(), newIDs.end());
        for (auto& [index, asset] : rejected)
            skips.emplace_back(index, MediaImportSkip{fileNameOf(asset.url), MediaImportSkip::Reason::duplicate});
        pending.clear();
        lastFlush = clock_.now();
    };

    for (size_t index = 0; index < files.size(); ++index) {
        const auto& file = files[index];
        const auto name = fileNameOf(file.url);
        const auto key = MediaImport::pathKey(file.url);
        // The order of these tests matters: the cheap ones come first, so `probeSync`, which has
        // to open the file, runs only for a supported file that is new to the library and to this
        // run.
        if (file.unsupported || !kindFor(file.url)) {
            skips.emplace_back(index, MediaImportSkip{name, MediaImportSkip::Reason::unsupportedFormat});
        } else if (auto it = existing.find(key); it != existing.end()) {
            skips.emplace_back(index, MediaImportSkip{name, MediaImportSkip::Reason::duplicate});
            presence.emplace_back(index, it->second);
        } else if (seen.count(key)) {
            // No presence is recorded, because the first occurrence records one when its batch is
            // flushed.
            skips.emplace_back(index, MediaImportSkip{name, MediaImportSkip::Reason::duplicate});
        } else if (auto probe = thumbnails_->probeSync(file.url); !probe) {
            skips.emplace_back(index, MediaImportSkip{name, MediaImportSkip::Reason::cannotOpen});
        } else {
            // Marked only after a successful probe, so a file that cannot be opened and is listed
            // twice is reported as `cannotOpen` both times, not as a duplicate.
            seen.insert(key);
            MediaAsset asset;
            asset.id = Uuid::random();
            asset.name = decodeUTF8(file.url.stem().string());
            asset.url = file.url;
            asset.bookmark = makeBookmark(file.url);
            asset.kind = probe->kind;
            asset.duration = probe->duration;
            asset.width = probe->width;
            asset.height = probe->height;
            asset.frameRate = probe->frameRate;
            asset.hasAudio = probe->hasAudio;
            asset.byteSize = probe->byteSize;
            asset.thumbnailURL = probe->thumbnailURL;
            asset.folderID = into;
            asset.isFavorite = false;
            asset.dateAdded = WholeSecondDate(std::chrono::system_clock::now());
            asset.missing = false;
            pending.emplace_back(index, std::move(asset));
        }
        // With probes of 100 ms each, the batch is stored after the third file, at 300 ms. While
        // nothing is pending `lastFlush` stays put, so the first asset after a long stretch of
        // skips is stored at once.
        if (clock_.now() - lastFlush > batchInterval && !pending.empty()) flush();
        // Skipped files count as done too, so progress always reaches `total`.
        report(int64_t(index) + 1);
    }
    // Stores the last batch, which may not have reached the interval; without it those assets
    // would be lost and missing from the report.
    if (!pending.empty()) flush();

    std::stable_sort(skips.begin(), skips.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Take a new file A, a stored file B, then A again. B's presence is recorded at once and A's
    // only at the flush, giving B, A; sorting by index gives A, B. `added` is then A, and both B
    // and the second A are skipped as duplicates.
    std::stable_sort(presence.begin(), presence.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    MediaImportReport result;
    result.added = added;
    for (auto& [index, skip] : skips) result.skipped.push_back(std::move(skip));
    std::unordered_set<Uuid> kept;
    for (const auto& [index, id] : presence)
        if (kept.insert(id).second) result.inLibrary.push_back(id);
    result.summary = MediaImportReport::summaryFor(int64_t(added.size()), result.skipped);
    AppLog::shared().notice(LogCategory::ui, [&] {
        auto line = "Media import: added " + std::to_string(added.size()) + " of " + std::to_string(total);
        if (!result.skipped.empty()) line += ", skipped " + std::to_string(result.skipped.size());
        return line;
    });
    if (completion) main_.post([completion, result = std::move(result)] { completion(result); });
}

// MARK: Relink

std::vector<Uuid> MediaLibrary::relink(const Uuid& assetID, const std::filesystem::path& to) {
    std::optional<MediaAsset> asset;
    {
        std::lock_guard guard(lock_);
        auto it = std::find_if(doc_.assets.begin(), doc_.assets.end(), [&](const auto& a) { return a.id == assetID; });
        if (it != doc_.assets.end()) asset = *it;
    }
    if (!asset) throw RelinkError::notInLibrary();
    const auto name = fileNameOf(to);
    if (!fileExists(to)) throw RelinkError::fileNotFound(name);
    // The new file must be of the asset's kind: a video cannot be replaced by an image. `reprobe`
    // relies on this, as it never updates the kind.
    if (kindFor(to) != asset->kind) throw RelinkError::wrongKind(name, asset->kind);
    auto bookmark = makeBookmark(to);
    mutate([&](Document& document) {
        auto it = std::find_if(document.assets.begin(), document.assets.end(), [&](const auto& a) { return a.id == assetID; });
        if (it == document.assets.end()) return;
        it->url = to;
        it->bookmark = std::move(bookmark);
        it->missing = false;
    });
    AppLog::shared().notice(LogCategory::storage, [&] { return "Media: relinked " + asset->name + " to " + name; });
    reprobe(assetID);
    return relinkCandidates(to.parent_path(), {assetID});
}

// Looks for each asset under its old file name directly in `inFolder`, not in subfolders:
// /old/b.mov is tried as `inFolder`/b.mov. Returns how many entries of `ids` succeeded.
int MediaLibrary::relinkAll(const std::vector<Uuid>& ids, const std::filesystem::path& inFolder) {
    int count = 0;
    for (const auto& id : ids) {
        std::optional<std::filesystem::path> oldURL;
        {
            // The lock is held only to copy the URL, since `relink` takes it again and the mutex
            // is not recursive.
            std::lock_guard guard(lock_);
            auto it = std::find_if(doc_.assets.begin(), doc_.assets.end(), [&](const auto& a) { return a.id == id; });
            if (it != doc_.assets.end()) oldURL = it->url;
        }
        if (!oldURL) continue;
        try {
            relink(id, inFolder / oldURL->filename());
            // Not reached when `relink` throws, so a file that is absent or of the wrong kind is
            // just not counted and the rest still get their turn.
            ++count;
        } catch (const std::exception&) {
        }
    }
    return count;
}

// Matches by file name alone, without comparing contents, and checks the disk on a copy so that
// the lock is not held meanwhile.
std::vector<Uuid> MediaLibrary::relinkCandidates(const std::filesystem::path& inFolder,
                                                 const std::set<Uuid>& excluding) const {
    std::vector<MediaAsset> assets;
    {
        std::lock_guard guard(lock_);
        assets = doc_.assets;
    }
    std::vector<Uuid> ids;
    for (const auto& asset : assets)
        if (asset.missing && !excluding.count(asset.id) && fileExists(inFolder / asset.url.filename()))
            ids.push_back(asset.id);
    return ids;
}

void MediaLibrary::reprobe(const Uuid& assetID) {
    std::optional<std::filesystem::path> probed;
    {
        std::lock_guard guard(lock_);
        auto it = std::find_if(doc_.assets.begin(), doc_.assets.end(), [&](const auto& a) { return a.id == assetID; });
        if (it != doc_.assets.end()) probed = it->url;
    }
    if (!probed) return;
    // Runs on the import queue, so it waits behind any import in progress. The URL is captured to
    // tell later whether the result still applies.
    importQueue_.async([this, assetID, url = *probed] {
        auto probe = thumbnails_->probeSync(url);
        // When the probe fails, the asset keeps its previous details along with its new URL.
        if (!probe) return;
        mutate([&](Document& document) {
            auto it = std::find_if(document.assets.begin(), document.assets.end(), [&](const auto& a) { return a.id == assetID; });
            // If the asset was relinked again while this probe was waiting or running, the result
            // belongs to another file and is dropped; the later relink queues its own probe.
            if (it == document.assets.end() || it->url != url) return;
            // An image keeps the duration it already has, which does not come from the replaced
            // file.
            if (it->kind != MediaKind::image) it->duration = probe->duration;
            it->width = probe->width;
            it->height = probe->height;
            it->frameRate = probe->frameRate;
            it->hasAudio = probe->hasAudio;
            it->byteSize = probe->byteSize;
            it->thumbnailURL = probe->thumbnailURL;
        });
    });
}

// MARK: Thumbnail restore

void MediaLibrary::restoreThumbnails() {
    std::vector<MediaAsset> candidates;
    {
        std::lock_guard guard(lock_);
        for (const auto& asset : doc_.assets)
            if (!asset.missing && asset.kind != MediaKind::audio && !thumbnailRestoreFailed_.count(asset.id))
                candidates.push_back(asset);
    }
    // Done after the lock is released, as it checks the disk once per asset that has a thumbnail
    // URL.
    std::erase_if(candidates, [&](const MediaAsset& asset) { return asset.thumbnailURL && fileExists(*asset.thumbnailURL); });
    if (candidates.empty()) return;

    struct Entry {
        Uuid id;
        std::filesystem::path url;
        std::filesystem::path thumbnail;
    };
    std::vector<Entry> pending;
    int restored = 0;
    int64_t lastApply = clock_.now();
    auto apply = [&] {
        if (pending.empty()) return;
        auto batch = std::move(pending);
        // A moved-from vector has no promised content, so it is cleared before it is filled again.
        pending.clear();
        mutateIfChanged([&](Document& document) {
            bool changed = false;
            for (const auto& entry : batch) {
                auto it = std::find_if(document.assets.begin(), document.assets.end(),
                                       [&](const auto& a) { return a.id == entry.id; });
                // Skips assets that were removed or relinked since the probe, and those whose
                // stored thumbnail path is already the right one.
                if (it == document.assets.end() || it->url != entry.url || it->thumbnailURL == entry.thumbnail) continue;
                it->thumbnailURL = entry.thumbnail;
                changed = true;
            }
            return changed;
        });
        // Posted even when the document did not change: a thumbnail remade at its old path alters
        // no URL, yet the cache has to hear that the file is back.
        main_.post([cache = imageCache_] { (cache ? *cache : ThumbnailImageCache::shared()).postThumbnailsRestored(); });
        lastApply = clock_.now();
    };
    for (const auto& asset : candidates) {
        auto probe = thumbnails_->probeSync(asset.url);
        if (probe && probe->thumbnailURL && fileExists(*probe->thumbnailURL)) {
            pending.push_back({asset.id, asset.url, *probe->thumbnailURL});
            ++restored;
        } else if (fileExists(asset.url)) {
            // Marks a failure only when the media file is there; later passes then leave the asset
            // out. An asset whose file is absent is not marked, so it can be tried again once the
            // file returns.
            thumbnailRestoreFailed_.insert(asset.id);
        }
        if (clock_.now() - lastApply > batchInterval) apply();
    }
    // Applies what the interval test left over; with nothing pending it returns at once.
    apply();
    if (restored > 0)
        AppLog::shared().notice(LogCategory::storage, [&] {
            return "Media: " + std::to_string(restored) + " thumbnail(s) made again (the system had cleared them)";
        });
}

}  // namespace velmorant
