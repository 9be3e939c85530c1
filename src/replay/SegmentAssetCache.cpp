/*
 * Keeps one entry per segment file in a map, with a separate list of paths ordered by use that
 * decides which entry goes when the cache is full. A lookup compares the file's present identity
 * with the one stored in the entry and replaces the entry when they differ. Tracks are probed
 * later, on an entry's first request, under that entry's own lock, so a slow probe does not hold
 * up lookups. The map and the list have to change together under the cache's lock.
 */
#include "replay/SegmentAssetCache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/FFmpeg.h"
#include "base/OwnMovie.h"

namespace velmorant {

std::optional<SegmentAssetCache::FileID> SegmentAssetCache::FileID::of(const std::filesystem::path& url) {
    struct statx st {};
    if (statx(AT_FDCWD, url.c_str(), 0, STATX_INO | STATX_BTIME | STATX_CTIME, &st) != 0) return std::nullopt;
    FileID id;
    id.inode = st.stx_ino;
    // statx can succeed without filling in every requested field, so the returned mask tells
    // whether the birth time is real.
    const auto& time = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime;
    id.birth = time.tv_sec;
    id.birthNanos = time.tv_nsec;
    return id;
}

SegmentAssetCache::Entry::Entry(std::filesystem::path url, std::optional<FileID> fileID, TrackLoader loader)
    : url(std::move(url)), fileID(fileID), loader_(std::move(loader)) {}

std::vector<SegmentAssetCache::Track> SegmentAssetCache::Entry::tracks(AVSync::MediaType type) {
    // Held during the load as well, so that simultaneous callers wait for one probe instead of
    // each opening the file.
    std::lock_guard guard(lock_);
    auto& list = type == AVSync::MediaType::video ? video_ : audio_;
    if (list) return *list;
    auto loaded = loader_(url, type);
    if (!loaded.empty()) list = loaded;
    return loaded;
}

SegmentAssetCache& SegmentAssetCache::shared() {
    static SegmentAssetCache cache;
    return cache;
}

SegmentAssetCache::SegmentAssetCache(TrackLoader loader, size_t maxEntries)
    : loader_(std::move(loader)), maxEntries_(std::max<size_t>(maxEntries, 1)) {}

std::shared_ptr<SegmentAssetCache::Entry> SegmentAssetCache::entry(const std::filesystem::path& url) {
    auto id = FileID::of(url);  // outside the lock: it touches the file system
    std::lock_guard guard(lock_);
    const std::string key = url.native();
    auto found = entries_.find(key);
    // Two absent identities compare equal, so the entry of a missing file is reused until the file
    // appears.
    if (found != entries_.end() && found->second->fileID == id) {
        if (order_.empty() || order_.back() != url) {
            std::erase(order_, url);
            order_.push_back(url);
        }
        return found->second;
    }
    if (found != entries_.end()) std::erase(order_, url);  // replaced or gone since
    auto made = std::make_shared<Entry>(url, id, loader_);
    entries_[key] = made;
    order_.push_back(url);
    // The new path is at the back, so trimming takes the least recently used from the front: with
    // a limit of 48, the 49th file pushes out one.
    while (order_.size() > maxEntries_) {
        entries_.erase(order_.front().native());
        order_.erase(order_.begin());
    }
    return made;
}

void SegmentAssetCache::evict(const std::function<bool(const std::filesystem::path&)>& where) {
    std::lock_guard guard(lock_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        // The predicate runs under the cache's lock, so it must not call back into this cache.
        if (where(it->second->url)) {
            // This has to come before the map erase, which may destroy the entry that holds the
            // path.
            std::erase(order_, it->second->url);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

size_t SegmentAssetCache::count() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

std::vector<std::filesystem::path> SegmentAssetCache::order() const {
    std::lock_guard guard(lock_);
    return order_;
}

std::vector<SegmentAssetCache::Track> SegmentAssetCache::probeTracks(const std::filesystem::path& url,
                                                                     AVSync::MediaType type) {
    auto result = AVSync::load<std::vector<Track>>([&]() -> std::optional<std::vector<Track>> {
        auto context = openOwnMovie(url, true).context;
        // A file that cannot be opened ends up as an empty list, which Entry::tracks does not
        // keep, so a later call tries again.
        if (!context) return std::nullopt;
        std::vector<Track> tracks;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream* stream = context->streams[i];
            const auto* p = stream->codecpar;
            // Cover art is stored as a video stream too, but it is a single attached picture and
            // not the movie's track.
            bool isVideo = p->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
            bool wanted = type == AVSync::MediaType::video ? isVideo : p->codec_type == AVMEDIA_TYPE_AUDIO;
            if (!wanted) continue;
            Track track;
            track.streamIndex = int(i);
            track.mediaType = type;
            track.timeBaseNum = stream->time_base.num;
            track.timeBaseDen = stream->time_base.den;
            track.description = std::make_shared<const CodecDescription>(AVSync::codecDescription(*p));
            tracks.push_back(std::move(track));
        }
        return tracks;
    });
    return result.value_or(std::vector<Track>{});
}

}  // namespace velmorant
