#include "replay/Playhead.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

namespace velmorant {

Playhead::Playhead(std::string label, std::shared_ptr<FrameLocator> locator, std::shared_ptr<VideoFrameStore> output,
                   CaptureFormat format, size_t decodedCacheLimit, PlayoutOptions options,
                   std::function<void()> tick)
    : label_(std::move(label)),
      locator_(std::move(locator)),
      output_(std::move(output)),
      format_(format),
      hostClock_(options.clock ? *options.clock : HostClock::system()),
      decoder_(pixelBufferFormat(format.pixelFormat), std::move(options.decoderSessions)),
      clock_(format.frameRate, HostTime::toMediaTime(hostClock_.now())),
      decodedCache_(decodedCacheLimit),
      timer_(label_, format.frameRate, hostClock_, queue_, options.runsTimer, std::move(tick)),
      queue_(label_, SerialQueue::Priority::userInteractive, hostClock_) {}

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
        while (!decodedCache_.contains(frame) && isPending(frame)) collectOldest();
        return decodedCache_.find(frame);
    }
    // The decoder serves one thread at a time.
    finishDecoding();
    return decodedCache_.picture(frame, *locator_, decoder_);
}

void Playhead::prefetch(int64_t frame) {
    if (decodedCache_.contains(frame) || isPending(frame) || pending_.size() >= maxDecodesAhead) return;
    auto sample = locator_->sample(frame);
    if (!sample) return;
    // Whether a picture needs the ones before it depends on what the decoder decoded last:
    // known only once it is idle.
    if (!FrameDecoder::decodesAlone(*sample)) finishDecoding();
    auto samples = DecodedFrameCache::samplesToDecode(frame, std::move(*sample), *locator_, decoder_);
    if (samples.empty()) return;
    if (!decodeQueue_) {
        // The queue's name with "dec" after it ("programdelaydec"): the thread's name.
        decodeQueue_ = std::make_unique<SerialQueue>(label_ + "dec", SerialQueue::Priority::userInteractive);
    }
    auto pending = std::make_shared<PendingDecode>();
    pending->frame = frame;
    pending_.push_back(pending);
    decodeQueue_->async([this, pending, samples = std::move(samples)] {
        PixelBufferRef picture = decoder_.decode(std::span<const EncodedSample>(samples));
        {
            std::lock_guard guard(pending->lock);
            pending->picture = std::move(picture);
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

void Playhead::collectOldest() {
    const auto pending = std::move(pending_.front());
    pending_.pop_front();
    std::unique_lock lock(pending->lock);
    pending->finished.wait(lock, [&] { return pending->done; });
    if (pending->picture) decodedCache_.insert(pending->frame, std::move(pending->picture));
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
