#pragma once
// Decoded, display-ready thumbnails of a requested size, kept in memory under a byte budget.
// Decoding runs on a small pool of worker threads; concurrent requests for one file at one size
// share one decode. Least recently used entries go first when the budget is passed.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/Connection.h"
#include "base/PixelBuffer.h"

namespace velmorant {

class ThumbnailImageCache {
public:
    /// A decoded picture, BGRA, upright; null for "no image".
    using Image = std::shared_ptr<const PixelBuffer>;
    /// The decoding step: a file and a maximum pixel size (at least 1) to a picture or null.
    using Decoder = std::function<PixelBufferRef(const std::filesystem::path&, int maxPixelSize)>;

    static constexpr size_t defaultByteLimit = 64u << 20;
    /// The notice that thumbnail files were made again; views ask for their images again.
    static constexpr const char* thumbnailsRestored = "VelmorantThumbnailsRestored";

    /// Decodes with `decode` unless another decoder is given (tests count decodes with one).
    explicit ThumbnailImageCache(size_t byteLimit, Decoder decoder = {}, int workers = 2);
    ~ThumbnailImageCache();
    ThumbnailImageCache(const ThumbnailImageCache&) = delete;
    ThumbnailImageCache& operator=(const ThumbnailImageCache&) = delete;

    /// The instance of the whole process, with a 64 MiB budget, made on first use.
    static ThumbnailImageCache& shared();

    /// The cached image for this file and size, or null; never decodes, never waits for one.
    Image cachedImage(const std::filesystem::path& file, int maxPixelSize) const;
    /// The image, decoding the file when it is not cached. `completion` runs once, on a worker
    /// thread, or at once on the caller's thread when the image is cached. A failed decode is
    /// not remembered.
    void image(const std::filesystem::path& file, int maxPixelSize, std::function<void(Image)> completion);
    /// As above, as a future.
    std::future<Image> image(const std::filesystem::path& file, int maxPixelSize);
    /// Decodes, in the background and in order, every file not yet cached at this size.
    void warm(std::vector<std::filesystem::path> files, int maxPixelSize);

    /// The decoding step alone: upright, longer side at most max(`maxPixelSize`, 1); null when
    /// the file is absent or cannot be decoded. No caching.
    static PixelBufferRef decode(const std::filesystem::path& file, int maxPixelSize);

    /// Listens for the restored-thumbnails notice (called on the thread that posts it).
    [[nodiscard]] Connection connectThumbnailsRestored(std::function<void()> listener);
    void postThumbnailsRestored();

    /// Finishes queued decodes (their requests are answered) and stops the workers. Idempotent.
    void shutdown();

    size_t byteLimit() const { return byteLimit_; }
    /// Bytes of the cached images (bytes per row × height summed).
    size_t totalCost() const;
    /// Keys whose decode is under way.
    size_t waitingCount() const;

private:
    struct Entry {
        Image image;
        size_t cost = 0;
        std::list<std::string>::iterator recent;
    };

    static std::string key(const std::filesystem::path& file, int maxPixelSize);
    Image lookup(const std::string& key) const;  // with mutex_ held
    void store(const std::string& key, Image image);
    void enqueue(std::function<void()> job);
    void decodeAndAnswer(std::string key, std::filesystem::path file, int maxPixelSize);
    void work();

    const size_t byteLimit_;
    const Decoder decoder_;

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    mutable std::list<std::string> recent_;  // most recent first
    size_t totalCost_ = 0;
    std::unordered_map<std::string, std::vector<std::function<void(Image)>>> waiting_;

    std::mutex jobsMutex_;
    std::condition_variable jobsChanged_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;

    Signal<> thumbnailsRestored_;
};

}  // namespace velmorant
