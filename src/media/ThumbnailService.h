#pragma once
// Looks at one media file and reports what the library needs to know about it (kind, duration,
// displayed size, frame rate, sound, size on disk), making on the way a JPEG thumbnail of at
// most 480 pixels a side for stills and movies. Files are read with libavformat and the still
// decoders of StillImage, each blocking step bounded by AVSync's deadline.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "media/MediaKind.h"

namespace velmorant {

class ThumbnailService {
public:
    struct Probe {
        MediaKind kind = MediaKind::video;
        /// Seconds; for a still, the default image duration when it was probed.
        double duration = 0;
        /// Movies: as displayed (after the track's transform); stills: as stored; 0 for sound.
        int64_t width = 0;
        int64_t height = 0;
        /// Nominal frames per second of the first video stream; 0 for stills and sound.
        double frameRate = 0;
        bool hasAudio = false;
        int64_t byteSize = 0;
        /// The thumbnail file of this version of the file (which may be absent); none for sound.
        std::optional<std::filesystem::path> thumbnailURL;

        bool operator==(const Probe&) const = default;
    };

    /// Longest side of a thumbnail, and its JPEG quality.
    static constexpr int maxThumbnailSide = 480;
    static constexpr int jpegQuality = 80;

    /// Thumbnails go to `cacheDirectory`, or to "velmorant/Thumbnails" in the caches folder
    /// ($XDG_CACHE_HOME, else ~/.cache) when none is given. The folder is made now (errors ignored).
    explicit ThumbnailService(std::optional<std::filesystem::path> cacheDirectory = std::nullopt);

    /// Probes the file, making its thumbnail when its file is absent. Blocks the calling thread;
    /// none when the file cannot be used as media (no kind, unreadable, no positive duration
    /// for sound, no picture stream for a movie, a still that cannot be decoded).
    std::optional<Probe> probeSync(const std::filesystem::path& file);

    double defaultImageDuration() const;
    /// Affects stills probed afterwards only.
    void setDefaultImageDuration(double seconds);

    const std::filesystem::path& cacheDirectory() const { return cacheDirectory_; }
    /// Where the thumbnail of the file's current version goes: the key of its path and whole
    /// seconds of modification time, as lower-case hexadecimal, + ".jpg".
    std::filesystem::path thumbnailURL(const std::filesystem::path& file) const;

    /// djb2 over 64 bits: h = 5381; h = h × 33 + byte for every byte of the UTF-8 text.
    static uint64_t thumbnailKey(std::string_view text);
    /// "<path>|<seconds>" hashed, as the file name.
    static std::string thumbnailFileName(const std::filesystem::path& file, int64_t modificationSeconds);
    /// $XDG_CACHE_HOME/velmorant/Thumbnails (default ~/.cache/velmorant/Thumbnails).
    static std::filesystem::path defaultCacheDirectory();

private:
    std::optional<Probe> probeStill(const std::filesystem::path& file, Probe probe);
    std::optional<Probe> probeMovie(const std::filesystem::path& file, Probe probe);
    void writeThumbnail(const std::filesystem::path& to, const class PixelBuffer& picture);

    mutable std::mutex durationLock_;
    double defaultImageDuration_ = 10.0;
    const std::filesystem::path cacheDirectory_;
};

}  // namespace velmorant
