/*
 * Answers thumbnail requests from memory or by decoding on worker threads. A request is looked up
 * under mutex_; a miss adds its callback to waiting_, and the first miss for a key also queues a
 * job. A worker runs the decoder unlocked, stores the picture, takes the callbacks and calls them.
 * mutex_ guards the pictures, their order of use and waiting_, while jobsMutex_ guards the queue
 * and the stop flag. Neither is held while a job, decoder or callback runs.
 */
#include "media/ThumbnailImageCache.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/ThreadPriority.h"
#include "media/StillImage.h"

namespace velmorant {

namespace fs = std::filesystem;

// At least one thread is started, since a queue without a worker would never be served. They start
// in the body, when all members they use exist.
ThumbnailImageCache::ThumbnailImageCache(size_t byteLimit, Decoder decoder, int workers)
    : byteLimit_(byteLimit), decoder_(decoder ? std::move(decoder) : Decoder(&ThumbnailImageCache::decode)) {
    for (int i = 0; i < std::max(workers, 1); ++i) workers_.emplace_back([this] { work(); });
}

ThumbnailImageCache::~ThumbnailImageCache() { shutdown(); }

ThumbnailImageCache& ThumbnailImageCache::shared() {
    static ThumbnailImageCache cache(defaultByteLimit);
    return cache;
}

// The size comes first because a number cannot contain the separator, so two different requests
// cannot form the same key.
std::string ThumbnailImageCache::key(const fs::path& file, int maxPixelSize) {
    return fmt::format("{}|{}", maxPixelSize, file.string());
}

ThumbnailImageCache::Image ThumbnailImageCache::lookup(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    // Moves the key to the front as most recently used. splice keeps list iterators valid, so the
    // one stored in the entry still fits.
    recent_.splice(recent_.begin(), recent_, it->second.recent);
    return it->second.image;
}

ThumbnailImageCache::Image ThumbnailImageCache::cachedImage(const fs::path& file, int maxPixelSize) const {
    std::lock_guard guard(mutex_);
    return lookup(key(file, maxPixelSize));
}

void ThumbnailImageCache::image(const fs::path& file, int maxPixelSize, std::function<void(Image)> completion) {
    const auto k = key(file, maxPixelSize);
    Image found;
    {
        // Lookup and registration share one lock, so a decode cannot finish unnoticed between
        // them. Of three requests for one key, the first queues the job and the other two only add
        // their callbacks.
        std::lock_guard guard(mutex_);
        found = lookup(k);
        if (!found) {
            auto [it, first] = waiting_.try_emplace(k);
            it->second.push_back(std::move(completion));
            if (!first) return;  // a decode is under way: answered with it
        }
    }
    if (found) {
        // Called outside the lock, so the callback may use the cache again without a deadlock.
        completion(std::move(found));
        return;
    }
    enqueue([this, k, file, maxPixelSize] { decodeAndAnswer(k, file, maxPixelSize); });
}

std::future<ThumbnailImageCache::Image> ThumbnailImageCache::image(const fs::path& file, int maxPixelSize) {
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto promise = std::make_shared<std::promise<Image>>();
    auto future = promise->get_future();
    image(file, maxPixelSize, [promise](Image image) { promise->set_value(std::move(image)); });
    return future;
}

void ThumbnailImageCache::warm(std::vector<fs::path> files, int maxPixelSize) {
    // The whole list is one job, so it keeps one worker busy and leaves the others to single
    // requests.
    enqueue([this, files = std::move(files), maxPixelSize] {
        for (const auto& file : files) {
            if (cachedImage(file, maxPixelSize)) continue;
            // Decoded here, on this worker; a request for the same key meanwhile joins it.
            const auto k = key(file, maxPixelSize);
            {
                std::lock_guard guard(mutex_);
                if (waiting_.count(k)) continue;
                // An empty callback list still marks the key as being decoded.
                waiting_[k];
            }
            decodeAndAnswer(k, file, maxPixelSize);
        }
    });
}

void ThumbnailImageCache::decodeAndAnswer(std::string k, fs::path file, int maxPixelSize) {
    Image image = decoder_(file, std::max(maxPixelSize, 1));
    std::vector<std::function<void(Image)>> requests;
    {
        // Storing and removing the waiting key happen under one lock: a new request finds either
        // the running decode or the picture. After a failure it finds neither and starts a new
        // decode.
        std::lock_guard guard(mutex_);
        if (image) store(k, image);
        auto it = waiting_.find(k);
        if (it != waiting_.end()) {
            requests = std::move(it->second);
            waiting_.erase(it);
        }
    }
    for (auto& request : requests) request(image);
}

// Called with mutex_ held. entries_ and recent_ must hold the same keys, and totalCost_ the sum of
// their costs.
void ThumbnailImageCache::store(const std::string& k, Image image) {
    // A 320 × 240 picture with 1280 bytes per row costs 307200, so 64 MiB holds 218 of them.
    const size_t cost = image->stride(0) * size_t(image->height());
    if (cost > byteLimit_) return;  // could never stay within the budget
    if (auto old = entries_.find(k); old != entries_.end()) {
        totalCost_ -= old->second.cost;
        recent_.erase(old->second.recent);
        entries_.erase(old);
    }
    recent_.push_front(k);
    entries_[k] = Entry{std::move(image), cost, recent_.begin()};
    totalCost_ += cost;
    // Ends before it reaches the new entry, which is at the front and fits the budget alone.
    // Evicted pictures live on while a caller still holds them.
    while (totalCost_ > byteLimit_) {
        auto victim = entries_.find(recent_.back());
        totalCost_ -= victim->second.cost;
        entries_.erase(victim);
        recent_.pop_back();
    }
}

PixelBufferRef ThumbnailImageCache::decode(const fs::path& file, int maxPixelSize) {
    return StillImage::decode(file, std::max(maxPixelSize, 1));
}

Connection ThumbnailImageCache::connectThumbnailsRestored(std::function<void()> listener) {
    return thumbnailsRestored_.connect(std::move(listener));
}

void ThumbnailImageCache::postThumbnailsRestored() { thumbnailsRestored_.emit(); }

void ThumbnailImageCache::enqueue(std::function<void()> job) {
    {
        std::lock_guard guard(jobsMutex_);
        // Checked under the same lock that shutdown takes to set it, so a job is either queued
        // while workers still drain the queue or run below.
        if (!stopping_) {
            jobs_.push_back(std::move(job));
            jobsChanged_.notify_one();
            return;
        }
    }
    job();  // after shutdown: answered on the caller's thread
}

void ThumbnailImageCache::work() {
    ThreadPriority::applyToCurrentThread(ThreadPriority::Class::utility);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(jobsMutex_);
            jobsChanged_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // The queue is tested rather than the flag, so jobs queued before the stop are still
            // run and their requests answered.
            if (jobs_.empty()) return;  // stopping, and every queued job done
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

void ThumbnailImageCache::shutdown() {
    {
        std::lock_guard guard(jobsMutex_);
        if (stopping_ && workers_.empty()) return;
        stopping_ = true;
    }
    // Wakes all idle workers, since each has to see the flag to leave its loop.
    jobsChanged_.notify_all();
    for (auto& worker : workers_)
        if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
    workers_.clear();
    thumbnailsRestored_.disconnectAll();
}

size_t ThumbnailImageCache::totalCost() const {
    std::lock_guard guard(mutex_);
    return totalCost_;
}

size_t ThumbnailImageCache::waitingCount() const {
    std::lock_guard guard(mutex_);
    return waiting_.size();
}

}  // namespace velmorant
