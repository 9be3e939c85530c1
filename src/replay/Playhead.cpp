#include "replay/Playhead.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmorant {

Playhead::Playhead(std::string label, std::shared_ptr<FrameLocator> locator, std::shared_ptr<VideoFrameStore> output,
                   CaptureFormat format, size_t decodedCacheLimit, PlayoutOptions options,
                   std::function<void()> tick)
    : locator_(std::move(locator)),
      output_(std::move(output)),
      format_(format),
      hostClock_(options.clock ? *options.clock : HostClock::system()),
      decoder_(pixelBufferFormat(format.pixelFormat), std::move(options.decoderSessions)),
      clock_(format.frameRate, HostTime::toMediaTime(hostClock_.now())),
      decodedCache_(decodedCacheLimit),
      timer_(label, format.frameRate, hostClock_, queue_, options.runsTimer, std::move(tick)),
      queue_(label, SerialQueue::Priority::userInteractive, hostClock_) {}

Playhead::~Playhead() { shutdown(); }

void Playhead::async(std::function<void()> work) {
    if (shuttingDown_.load()) return;
    queue_.async([this, work = std::move(work)] {
        // Queued while shutdown began: refused here.
        if (stopped_) return;
        FrameLocator::Scope scope(*locator_);
        work();
    });
}

void Playhead::shutdown(const std::function<void()>& last) {
    if (shuttingDown_.exchange(true)) return;
    auto stop = [&] {
        stopped_ = true;
        timer_.shutDown();
        finishDecoding();
        if (last) last();
    };
    // Runs after everything queued before it; on the queue itself, at once.
    if (!queue_.sync(stop)) stop();
    outputs_.disconnectAll();
}

Connection Playhead::connectOutput(std::function<void(const DisplayFrame&)> listener) {
    return outputs_.connect(std::move(listener));
}

PixelBufferRef Playhead::picture(int64_t frame) {
    if (auto cached = decodedCache_.find(frame)) return cached;
    if (isPending(frame)) {
        // The decodes are collected in order: the last one collected is this frame's.
        bool recorded = false;
        while (isPending(frame)) recorded = collectOldest(frame);
        // Read too early (not yet recorded then), it is looked for again here.
        if (recorded) return decodedCache_.find(frame);
    }
    // The decoder serves one thread at a time.
    finishDecoding();
    return decodedCache_.picture(frame, *locator_, decoder_);
}

void Playhead::prefetch(int64_t frame) {
    if (decodedCache_.contains(frame) || isPending(frame) || pending_.size() >= maxDecodesAhead) return;
    if (!decodeQueue_) {
        aheadLocator_ = std::make_unique<FrameLocator>(locator_->source(), locator_->assets());
        // The queue's name with "dec" after it ("programdelaydec"): the thread's name.
        decodeQueue_ = std::make_unique<SerialQueue>(queue_.label() + "dec", SerialQueue::Priority::userInteractive);
    }
    auto pending = std::make_shared<PendingDecode>();
    pending->frame = frame;
    pending_.push_back(pending);
    decodeQueue_->async([this, pending] {
        // The decoder is this thread's while a decode is pending: the queue waits for them all
        // before it decodes itself.
        auto decoded = DecodedFrameCache::decode(pending->frame, *aheadLocator_, decoder_);
        {
            std::lock_guard guard(pending->lock);
            pending->decoded = std::move(decoded);
            pending->done = true;
        }
        pending->finished.notify_all();
    });
}

void Playhead::finishDecoding() {
    while (!pending_.empty()) collectOldest();
}

bool Playhead::isPending(int64_t frame) const {
    return std::any_of(pending_.begin(), pending_.end(), [&](const auto& p) { return p->frame == frame; });
}

bool Playhead::collectOldest(int64_t frame) {
    const auto pending = std::move(pending_.front());
    pending_.pop_front();
    std::unique_lock lock(pending->lock);
    pending->finished.wait(lock, [&] { return pending->done; });
    if (pending->decoded.picture) decodedCache_.insert(pending->frame, std::move(pending->decoded.picture));
    return pending->frame == frame && pending->decoded.recorded;
}

void Playhead::closeFiles() {
    finishDecoding();
    locator_->closeAll();
    if (aheadLocator_) aheadLocator_->closeAll();
}

void Playhead::present(int64_t frame, PixelBufferRef picture) {
    shownFrame_ = frame;
    DisplayFrame display;
    display.pixelBuffer = std::move(picture);
    display.format = format_;
    display.frameIndex = frame;
    display.hostTime = now();
    display.hasValidSignal = true;
    output_->publish(display);
    outputs_.emit(display);
}

bool Playhead::isLate(int64_t frame) const {
    return clock_.rate != 0 && std::fabs(clock_.position(now()) - double(frame)) > 1.5;
}

}  // namespace velmorant
