#pragma once
// The process-wide cache of opened segment movies: one entry per file, with its video and sound
// tracks probed once and shared by every reader of that file, bounded to 48 files.
//
// A libavformat context is not thread-safe, so an entry shares only what a probe of the file
// found (stream numbers, time bases, codec descriptions); each reader opens its own context
// on the entry's file. A file replaced under the same path (new inode or birth time) gets a
// fresh entry, and the coordinator drops the entries of segments that left a series' index.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/EncodedSample.h"
#include "capture/AVSync.h"

namespace velmorant {

class SegmentAssetCache {
public:
    /// Identity of a file: its inode and birth time. Where the file system reports no birth
    /// time, the time of the inode's last status change stands in for it: a file written anew
    /// under the same name gets a new one as well.
    struct FileID {
        uint64_t inode = 0;
        int64_t birth = 0;
        int64_t birthNanos = 0;

        /// Absent when the file cannot be examined (missing).
        static std::optional<FileID> of(const std::filesystem::path& url);
        bool operator==(const FileID&) const = default;
    };

    /// One stream of a segment movie, as the probe found it.
    struct Track {
        int streamIndex = -1;
        AVSync::MediaType mediaType = AVSync::MediaType::video;
        int timeBaseNum = 0, timeBaseDen = 1;
        std::shared_ptr<const CodecDescription> description;
    };

    /// Reads the tracks of one media type from a file; empty when there are none or it fails.
    using TrackLoader = std::function<std::vector<Track>(const std::filesystem::path&, AVSync::MediaType)>;

    class Entry {
    public:
        Entry(std::filesystem::path url, std::optional<FileID> fileID, TrackLoader loader);

        const std::filesystem::path url;
        /// Identity of the file when the entry was made.
        const std::optional<FileID> fileID;

        /// The tracks of `type`, loaded on first use and kept; an empty answer is not kept, so
        /// a file without sound is asked again on every call.
        std::vector<Track> tracks(AVSync::MediaType type);

    private:
        TrackLoader loader_;
        std::mutex lock_;
        std::optional<std::vector<Track>> video_;
        std::optional<std::vector<Track>> audio_;
    };

    static constexpr size_t defaultMaxEntries = 48;

    /// The shared cache, made on first use with `defaultMaxEntries` and the libavformat probe.
    static SegmentAssetCache& shared();

    explicit SegmentAssetCache(TrackLoader loader = &SegmentAssetCache::probeTracks,
                               size_t maxEntries = defaultMaxEntries);

    /// The entry for `url`, most recently used from now on; a new one when the file is not
    /// cached or its identity changed. Never fails: the file may still be unreadable.
    std::shared_ptr<Entry> entry(const std::filesystem::path& url);
    /// Removes every entry whose file satisfies `where`. Readers holding an entry keep it.
    void evict(const std::function<bool(const std::filesystem::path&)>& where);

    size_t maxEntries() const { return maxEntries_; }
    size_t count() const;
    /// Cached files, least recently used first.
    std::vector<std::filesystem::path> order() const;

    /// Opens the file with libavformat (probing its streams) and lists the tracks of `type`.
    static std::vector<Track> probeTracks(const std::filesystem::path& url, AVSync::MediaType type);

private:
    TrackLoader loader_;
    const size_t maxEntries_;
    mutable std::mutex lock_;
    std::unordered_map<std::string, std::shared_ptr<Entry>> entries_;
    std::vector<std::filesystem::path> order_;
};

}  // namespace velmorant
