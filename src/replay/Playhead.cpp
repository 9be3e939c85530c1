#include "replay/Playhead.h"

#include <cmath>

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
        if (last) last();
    };
    // Runs after everything queued before it; on the queue itself, at once.
    if (!queue_.sync(stop)) stop();
    outputs_.disconnectAll();
}

Connection Playhead::connectOutput(std::function<void(const DisplayFrame&)> listener) {
    return outputs_.connect(std::move(listener));
}

PixelBufferRef Playhead::picture(int64_t frame) { return decodedCache_.picture(frame, *locator_, decoder_); }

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
