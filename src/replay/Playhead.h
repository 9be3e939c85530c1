#pragma once
// What a playout engine (replay, the program delay) runs on: its serial queue, the strict timer
// that ticks it twice per frame period, the replay clock that says which recorded frame is due,
// and the showing of a frame (decoded once through the locator, kept among the last few
// decodes, published into the output store and to the output's listeners). The engines differ
// only in how each tick chooses the frame to show.
//
// A frame wanted soon can be read and decoded ahead on the playhead's own decode thread
// (`prefetch`), through a locator of its own, so that a slow read or decode, which a loaded
// machine makes longer than a frame, holds none of the queue's ticks: the tick that shows the
// frame only collects its picture.
//
// `queue`, `async`, `connectOutput` and `shutdown` may be used from any thread; everything else
// belongs to the queue. Output listeners are called on the queue, inside the tick.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/PixelBuffer.h"
#include "base/SerialQueue.h"
#include "capture/CaptureFormat.h"
#include "capture/DisplayFrame.h"
#include "capture/VideoFrameStore.h"
#include "replay/DecodedFrameCache.h"
#include "replay/FrameDecoder.h"
#include "replay/FrameLocator.h"
#include "replay/PlayoutOptions.h"
#include "replay/PlayoutTimer.h"
#include "replay/ReplayClock.h"

namespace velmorant {

class Playhead {
public:
    /// `tick` is the engine's step: the timer calls it on the queue. The clock starts stopped at
    /// frame 0.
    Playhead(std::string label, std::shared_ptr<FrameLocator> locator, std::shared_ptr<VideoFrameStore> output,
             CaptureFormat format, size_t decodedCacheLimit, PlayoutOptions options, std::function<void()> tick);
    /// Calls `shutdown`.
    ~Playhead();
    Playhead(const Playhead&) = delete;
    Playhead& operator=(const Playhead&) = delete;

    SerialQueue& queue() { return queue_; }
    /// Queues `work` (an engine's operation), run with one index held for all its frame
    /// lookups. Refused once `shutdown` has begun.
    void async(std::function<void()> work);
    /// Stops the timer for good, lets the work queued before run (then `last`, on the queue),
    /// and ends the output's connections; work queued later does nothing. Idempotent. From the
    /// queue itself (a listener ending its engine) it does the same without waiting.
    void shutdown(const std::function<void()>& last = {});

    /// After every picture shown, on the queue.
    [[nodiscard]] Connection connectOutput(std::function<void(const DisplayFrame&)> listener);

    // On the queue.
    /// True once shutdown's work has run: a tick then does nothing.
    bool stopped() const { return stopped_; }
    MediaTime now() const { return HostTime::toMediaTime(hostClock_.now()); }
    FrameLocator& locator() const { return *locator_; }
    const CaptureFormat& format() const { return format_; }
    ReplayClock& clock() { return clock_; }
    const ReplayClock& clock() const { return clock_; }
    PlayoutTimer& timer() { return timer_; }
    const PlayoutTimer& timer() const { return timer_; }
    /// Its figures; only `lastDecodeMilliseconds` while decodes are under way (`finishDecoding`).
    const FrameDecoder& decoder() const { return decoder_; }
    std::optional<int64_t> shownFrame() const { return shownFrame_; }
    /// What the engine counts as on Program without showing it anew (none: nothing shown yet).
    void setShownFrame(std::optional<int64_t> frame) { shownFrame_ = frame; }
    /// Whether `frame`'s picture is decoded and collected (not while its decode is under way).
    bool isCached(int64_t frame) const { return decodedCache_.contains(frame); }
    /// Whether `frame`'s picture is cached or its decode ahead is under way.
    bool isDecodedAhead(int64_t frame) const { return isCached(frame) || isPending(frame); }

    /// Frames decoded ahead at most at once.
    static constexpr size_t maxDecodesAhead = 2;
    /// The picture of `frame`: cached, else collected from its decode ahead (waiting for it),
    /// else decoded here; null when it cannot be read or decoded.
    PixelBufferRef picture(int64_t frame);
    /// Has the decode thread read and decode `frame`, unless it is cached or under way already
    /// or `maxDecodesAhead` are under way.
    void prefetch(int64_t frame);
    /// Waits for the decodes under way and caches their pictures.
    void finishDecoding();
    /// Closes every segment file the playhead reads, once the decodes under way are done.
    void closeFiles();
    /// Puts `picture` of `frame` on the output (store, then listeners); it becomes the shown frame.
    void present(int64_t frame, PixelBufferRef picture);
    /// Whether `frame`, just shown, lies more than 1.5 frames from where the running clock is.
    bool isLate(int64_t frame) const;

private:
    /// A decode handed to the decode thread, filled in there.
    struct PendingDecode {
        int64_t frame = 0;
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        DecodedFrameCache::Decoded decoded;
    };
    bool isPending(int64_t frame) const;
    /// Waits for the oldest decode under way and caches its picture; true when it was `frame`'s
    /// and `frame` was recorded.
    bool collectOldest(int64_t frame = -1);

    std::shared_ptr<FrameLocator> locator_;
    std::shared_ptr<VideoFrameStore> output_;
    CaptureFormat format_;
    HostClock& hostClock_;
    FrameDecoder decoder_;
    ReplayClock clock_;
    std::optional<int64_t> shownFrame_;
    DecodedFrameCache decodedCache_;
    Signal<const DisplayFrame&> outputs_;
    std::atomic<bool> shuttingDown_{false};
    bool stopped_ = false;  // on the queue: set by shutdown's last work
    PlayoutTimer timer_;
    std::deque<std::shared_ptr<PendingDecode>> pending_;  // oldest first
    // Made by the first prefetch, used on the decode thread. The thread is destroyed after the
    // queue, whose work may wait for it, and before the locator and decoder it uses.
    std::unique_ptr<FrameLocator> aheadLocator_;
    std::unique_ptr<SerialQueue> decodeQueue_;

    // Last member: destroyed first, so work still queued finds every other member alive.
    SerialQueue queue_;
};

}  // namespace velmorant
