#include "timeline/TimelineThumbnailService.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "capture/ColorMatrix.h"
#include "diagnostics/PerfSignpost.h"
#include "recording/FrameSource.h"
#include "replay/FrameDecoder.h"
#include "replay/FrameLocator.h"

namespace velmorant {

namespace {

class LocatorSource final : public TimelineThumbnailService::SampleSource {
public:
    explicit LocatorSource(std::shared_ptr<FrameSource> recorder) : locator_(std::move(recorder)) {}
    std::optional<EncodedSample> sample(int64_t frame) override { return locator_.sample(frame); }

private:
    FrameLocator locator_;
};

class LibavDecoder final : public TimelineThumbnailService::PictureDecoder {
public:
    explicit LibavDecoder(PixelFormat output) : decoder_(output) {}
    PixelBufferRef decode(const EncodedSample& sample) override { return decoder_.decode(sample); }

private:
    FrameDecoder decoder_;
};


}  // namespace

std::shared_ptr<TimelineThumbnailService> TimelineThumbnailService::create(std::shared_ptr<FrameSource> recorder,
                                                                           const CaptureFormat& format, int height,
                                                                           int64_t maxCachedBytes) {
    return create(std::make_unique<LocatorSource>(std::move(recorder)), libavDecoder(pixelBufferFormat(format.pixelFormat)),
                  format.colorspace, height, maxCachedBytes);
}

std::unique_ptr<TimelineThumbnailService::PictureDecoder> TimelineThumbnailService::libavDecoder(PixelFormat output) {
    return std::make_unique<LibavDecoder>(output);
}

std::shared_ptr<TimelineThumbnailService> TimelineThumbnailService::create(std::unique_ptr<SampleSource> source,
                                                                           std::unique_ptr<PictureDecoder> decoder,
                                                                           VideoColorspace colorspace, int height,
                                                                           int64_t maxCachedBytes) {
    return std::shared_ptr<TimelineThumbnailService>(
        new TimelineThumbnailService(std::move(source), std::move(decoder), colorspace, height, maxCachedBytes));
}

TimelineThumbnailService::TimelineThumbnailService(std::unique_ptr<SampleSource> source,
                                                   std::unique_ptr<PictureDecoder> decoder,
                                                   VideoColorspace colorspace, int height, int64_t maxCachedBytes)
    : source_(std::move(source)),
      decoder_(std::move(decoder)),
      transfer_(letterboxMatrix(colorspace)),
      thumbnailHeight_(height),
      maxCachedBytes_(maxCachedBytes),
      queue_(std::make_unique<SerialQueue>(queueLabel, SerialQueue::Priority::utility)) {}

TimelineThumbnailService::~TimelineThumbnailService() { queue_.reset(); }

void TimelineThumbnailService::setOnThumbnail(std::function<void(int64_t)> handler) {
    onThumbnail_ = std::move(handler);
}

void TimelineThumbnailService::request(const std::vector<int64_t>& frames) {
    std::vector<int64_t> fresh;
    bool wasDraining = false;
    {
        std::lock_guard lock(mutex_);
        std::unordered_set<int64_t> seen;
        for (const int64_t frame : frames) {
            if (cache_.contains(frame) || pendingSet_.contains(frame) || decoding_ == frame) continue;
            if (!seen.insert(frame).second) continue;
            fresh.push_back(frame);
        }
        if (fresh.empty()) return;
        pending_.insert(pending_.begin(), fresh.begin(), fresh.end());
        pendingSet_.insert(fresh.begin(), fresh.end());
        wasDraining = std::exchange(draining_, true);
    }
    if (!wasDraining) queue_->async([self = shared_from_this()] { self->drain(); });
}

void TimelineThumbnailService::cancelOutside(FrameRange range) {
    std::lock_guard lock(mutex_);
    std::erase_if(pending_, [&](int64_t frame) { return !range.contains(frame); });
    pendingSet_ = std::unordered_set<int64_t>(pending_.begin(), pending_.end());
}

TimelineThumbnailService::Image TimelineThumbnailService::imageNear(int64_t frame, int64_t tolerance) const {
    return storedNear(frame, tolerance).image;
}

TimelineThumbnailService::Stored TimelineThumbnailService::storedNear(int64_t frame, int64_t tolerance) const {
    std::lock_guard lock(mutex_);
    if (const auto exact = cache_.find(frame); exact != cache_.end()) return exact->second;
    const auto at = std::lower_bound(sortedFrames_.begin(), sortedFrames_.end(), frame);
    std::optional<int64_t> chosen;
    // Distances as unsigned so frames far apart cannot overflow.
    const auto distance = [frame](int64_t other) {
        return other > frame ? uint64_t(other) - uint64_t(frame) : uint64_t(frame) - uint64_t(other);
    };
    const uint64_t limit = tolerance < 0 ? 0 : uint64_t(tolerance);
    const bool hasBefore = at != sortedFrames_.begin();
    const bool hasAfter = at != sortedFrames_.end();
    const bool beforeQualifies = hasBefore && tolerance >= 0 && distance(*(at - 1)) <= limit;
    const bool afterQualifies = hasAfter && tolerance >= 0 && distance(*at) <= limit;
    if (beforeQualifies && afterQualifies) chosen = distance(*at) < distance(*(at - 1)) ? *at : *(at - 1);
    else if (beforeQualifies) chosen = *(at - 1);
    else if (afterQualifies) chosen = *at;
    if (!chosen) return {};
    return cache_.at(*chosen);
}

void TimelineThumbnailService::clear() {
    std::lock_guard lock(mutex_);
    cache_.clear();
    order_.clear();
    sortedFrames_.clear();
    pending_.clear();
    pendingSet_.clear();
    cachedBytes_ = 0;
}

void TimelineThumbnailService::drain() {
    std::unique_lock lock(mutex_);
    while (!pending_.empty()) {
        const int64_t frame = pending_.front();
        pending_.pop_front();
        pendingSet_.erase(frame);
        decoding_ = frame;
        lock.unlock();
        produce(frame);
        lock.lock();
        decoding_.reset();
    }
    decoding_.reset();
    draining_ = false;
}

void TimelineThumbnailService::produce(int64_t frame) {
    PerfSignpost::interval(signpostName, [&] {
        const std::optional<EncodedSample> sample = source_->sample(frame);
        // Intra-only recordings: a picture that is not a key frame cannot be decoded alone.
        if (!sample || !sample->keyFrame) return;
        const PixelBufferRef picture = decoder_->decode(*sample);
        if (!picture) return;
        Image image = scaled(*picture, thumbnailHeight_, transfer_);
        if (!image) return;
        store(std::move(image), frame);
        if (onThumbnail_) onThumbnail_(frame);
    });
}

TimelineThumbnailService::Image TimelineThumbnailService::scaled(const PixelBuffer& picture, int height,
                                                                 LetterboxTransfer& transfer) {
    if (picture.width() <= 0 || picture.height() <= 0 || height <= 0) return nullptr;
    const int width = std::max(1, int(std::lround(double(picture.width()) * height / picture.height())));
    PixelBufferRef out = PixelBuffer::create(PixelFormat::bgra, width, height);
    if (!out) return nullptr;
    // Rounding may leave a band of a pixel beside the picture: transparent, not uninitialised.
    std::memset(out->data(), 0, out->stride() * size_t(height));
    if (!transfer.transfer(picture, *out)) return nullptr;
    return out;
}

void TimelineThumbnailService::store(Image image, int64_t frame) {
    if (!image) return;
    const int64_t size = byteSize(*image);
    std::lock_guard lock(mutex_);
    if (const auto old = cache_.find(frame); old != cache_.end()) {
        cachedBytes_ -= byteSize(*old->second.image);
    } else {
        order_.push_back(frame);
        sortedFrames_.insert(std::lower_bound(sortedFrames_.begin(), sortedFrames_.end(), frame), frame);
    }
    static std::atomic<uint64_t> lastSerial{0};
    cache_[frame] = Stored{std::move(image), lastSerial.fetch_add(1, std::memory_order_relaxed) + 1};
    cachedBytes_ += size;
    while (cachedBytes_ > maxCachedBytes_ && !order_.empty()) {
        const int64_t oldest = order_.front();
        order_.pop_front();
        if (const auto held = cache_.find(oldest); held != cache_.end()) {
            cachedBytes_ -= byteSize(*held->second.image);
            cache_.erase(held);
        }
        const auto at = std::lower_bound(sortedFrames_.begin(), sortedFrames_.end(), oldest);
        if (at != sortedFrames_.end() && *at == oldest) sortedFrames_.erase(at);
    }
}

TimelineThumbnailService::Bookkeeping TimelineThumbnailService::bookkeeping() const {
    std::lock_guard lock(mutex_);
    Bookkeeping b;
    b.order.assign(order_.begin(), order_.end());
    b.sortedFrames = sortedFrames_;
    for (const auto& [frame, stored] : cache_) {
        b.cachedFrames.push_back(frame);
        b.cacheByteSum += byteSize(*stored.image);
    }
    std::sort(b.cachedFrames.begin(), b.cachedFrames.end());
    b.pending.assign(pending_.begin(), pending_.end());
    b.pendingSet.assign(pendingSet_.begin(), pendingSet_.end());
    std::sort(b.pendingSet.begin(), b.pendingSet.end());
    b.cachedBytes = cachedBytes_;
    b.decoding = decoding_;
    b.draining = draining_;
    return b;
}

bool TimelineThumbnailService::invariantsHold(const Bookkeeping& b) {
    std::vector<int64_t> order = b.order;
    std::sort(order.begin(), order.end());
    if (std::adjacent_find(order.begin(), order.end()) != order.end()) return false;
    if (!std::is_sorted(b.sortedFrames.begin(), b.sortedFrames.end())) return false;
    if (std::adjacent_find(b.sortedFrames.begin(), b.sortedFrames.end()) != b.sortedFrames.end()) return false;
    if (order != b.cachedFrames || b.sortedFrames != b.cachedFrames) return false;
    if (b.cachedBytes != b.cacheByteSum) return false;
    std::vector<int64_t> pending = b.pending;
    std::sort(pending.begin(), pending.end());
    if (std::adjacent_find(pending.begin(), pending.end()) != pending.end()) return false;
    return pending == b.pendingSet;
}

}  // namespace velmorant
