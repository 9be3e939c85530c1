#pragma once
// Small pictures of recorded frames for the timeline's video lane. The interface thread books
// requests (`request`), drops those scrolled out of view (`cancelOutside`) and reads the cache
// (`imageNear`); one serial queue locates, decodes and scales the frames one after another,
// newest request first. The cache is bounded by bytes (stride × height of each picture) and
// evicts in the order pictures were first stored.
//
// Every recording codec is intra-only, so one sample decodes alone; a sample that is not a key
// frame counts as a decode failure. A failed frame is dropped silently and may be asked for
// again. The lock guards bookkeeping only and is never held while a frame is read, decoded or
// scaled. `onThumbnail` runs on the queue.
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "base/EncodedSample.h"
#include "base/FrameRange.h"
#include "base/LetterboxTransfer.h"
#include "base/PixelBuffer.h"
#include "base/SerialQueue.h"
#include "capture/CaptureFormat.h"

namespace velmorant {

class FrameSource;

class TimelineThumbnailService : public std::enable_shared_from_this<TimelineThumbnailService> {
public:
    /// A thumbnail: BGRA (premultiplied, opaque) rows with an explicit stride.
    using Image = std::shared_ptr<const PixelBuffer>;

    static constexpr int defaultHeight = 48;
    static constexpr int64_t defaultMaxCachedBytes = 32 * 1024 * 1024;
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.timeline.thumbs";
    static constexpr const char* signpostName = "Timeline thumbnail";

    /// Finds a frame's compressed sample.
    class SampleSource {
    public:
        virtual ~SampleSource() = default;
        virtual std::optional<EncodedSample> sample(int64_t frame) = 0;
    };
    /// Decodes one sample alone; null when it does not.
    class PictureDecoder {
    public:
        virtual ~PictureDecoder() = default;
        virtual PixelBufferRef decode(const EncodedSample& sample) = 0;
    };

    /// Over the recording: a frame locator (4 open segment readers at most) and a decoder to the
    /// capture format's pixel layout.
    static std::shared_ptr<TimelineThumbnailService> create(std::shared_ptr<FrameSource> recorder,
                                                            const CaptureFormat& format, int height = defaultHeight,
                                                            int64_t maxCachedBytes = defaultMaxCachedBytes);
    /// The recording's decoder: libavcodec, to `output` pictures.
    static std::unique_ptr<PictureDecoder> libavDecoder(PixelFormat output);
    /// Over any source and decoder (tests, benchmarks).
    static std::shared_ptr<TimelineThumbnailService> create(std::unique_ptr<SampleSource> source,
                                                            std::unique_ptr<PictureDecoder> decoder,
                                                            VideoColorspace colorspace, int height,
                                                            int64_t maxCachedBytes);
    /// Joins the queue. When the drain that kept the service alive lets go of it last, this runs
    /// on the queue's own thread, and the queue lets its worker finish alone instead.
    ~TimelineThumbnailService();
    TimelineThumbnailService(const TimelineThumbnailService&) = delete;
    TimelineThumbnailService& operator=(const TimelineThumbnailService&) = delete;

    /// Told on the queue after each stored thumbnail. Set before the first request.
    void setOnThumbnail(std::function<void(int64_t frame)> handler);

    /// Asks for `frames`, most wanted first, ahead of every frame already waiting. Frames cached,
    /// waiting, being decoded or listed earlier in the same call are skipped. Returns at once.
    void request(const std::vector<int64_t>& frames);
    /// Forgets waiting frames outside `range`, keeping the order of the rest. The frame being
    /// decoded and the cache stay.
    void cancelOutside(FrameRange range);
    /// The cached thumbnail of `frame`, else of the nearest cached frame at most `tolerance`
    /// away (the earlier on a tie); never waits for a decode.
    Image imageNear(int64_t frame, int64_t tolerance) const;
    /// A cached thumbnail with the serial number it was given when stored. Serials are unique in
    /// the process, so a cache of pictures derived from thumbnails can key by them: a new
    /// picture never takes an earlier one's key, even at a reused address.
    struct Stored {
        Image image;
        uint64_t serial = 0;
    };
    /// As `imageNear`, with the thumbnail's serial; an empty image when there is none.
    Stored storedNear(int64_t frame, int64_t tolerance) const;
    /// Forgets every thumbnail and waiting frame. A decode under way still stores its result.
    void clear();

    /// Puts `image` in the cache for `frame` (replacing, in place, one already there) and evicts
    /// the oldest stored until the cache fits; the worker's last step.
    void store(Image image, int64_t frame);

    int thumbnailHeight() const { return thumbnailHeight_; }
    int64_t maxCachedBytes() const { return maxCachedBytes_; }

    /// The bookkeeping as one consistent copy, for checks and tests.
    struct Bookkeeping {
        std::vector<int64_t> order;
        std::vector<int64_t> sortedFrames;
        std::vector<int64_t> cachedFrames;
        std::vector<int64_t> pending;
        std::vector<int64_t> pendingSet;
        int64_t cachedBytes = 0;
        int64_t cacheByteSum = 0;
        std::optional<int64_t> decoding;
        bool draining = false;
    };
    Bookkeeping bookkeeping() const;
    /// Cache keys, eviction order and sorted frames are one set, each frame once, ascending in
    /// the sorted list; the byte count is the cache's; the waiting set is the waiting list.
    static bool invariantsHold(const Bookkeeping& b);

    /// `picture` scaled uniformly to `height` rows as BGRA; null when it cannot be.
    static Image scaled(const PixelBuffer& picture, int height, LetterboxTransfer& transfer);
    static int64_t byteSize(const PixelBuffer& image) { return int64_t(image.stride()) * image.height(); }

private:
    TimelineThumbnailService(std::unique_ptr<SampleSource> source, std::unique_ptr<PictureDecoder> decoder,
                             VideoColorspace colorspace, int height, int64_t maxCachedBytes);
    void drain();
    void produce(int64_t frame);

    // Queue-only state.
    std::unique_ptr<SampleSource> source_;
    std::unique_ptr<PictureDecoder> decoder_;
    LetterboxTransfer transfer_;
    std::function<void(int64_t)> onThumbnail_;

    const int thumbnailHeight_;
    const int64_t maxCachedBytes_;

    mutable std::mutex mutex_;
    std::unordered_map<int64_t, Stored> cache_;
    std::deque<int64_t> order_;
    std::vector<int64_t> sortedFrames_;
    int64_t cachedBytes_ = 0;
    std::deque<int64_t> pending_;
    std::unordered_set<int64_t> pendingSet_;
    std::optional<int64_t> decoding_;
    bool draining_ = false;

    // Last: joined first, while everything its work touches still exists.
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace velmorant
