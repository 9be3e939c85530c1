/*
 * Runs a capture device as an overlay layer and keeps its newest picture. Frames arrive through
 * didReceiveFrame, which replaces picture and format together under lock_, and the getters copy
 * them out under the same lock. show and hide set a flag and then tell the device, if it takes
 * such calls.
 */
#include "program/OverlayVideo.h"

#include "capture/CaptureError.h"
#include "program/SwitcherLiveAware.h"

namespace velmorant {

OverlayVideo::OverlayVideo(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}

std::shared_ptr<OverlayVideo> OverlayVideo::make(std::shared_ptr<CaptureDevice> device) {
    std::shared_ptr<OverlayVideo> video(new OverlayVideo(std::move(device)));
    // The delegate is handed over as a shared_ptr, which does not exist yet inside the
    // constructor. It is set before start so that early frames are not missed.
    video->device_->setDelegate(video);
    try {
        video->device_->start(CaptureConfiguration{});
    } catch (const std::exception&) {
        // Nothing to show then; the overlay simply has no picture.
    }
    return video;
}

// Null when the device lacks this interface; show and hide then only change the flag.
SwitcherLiveAware* OverlayVideo::liveAware() const { return dynamic_cast<SwitcherLiveAware*>(device_.get()); }

PixelBufferRef OverlayVideo::latest() const {
    std::lock_guard g(lock_);
    return latest_;
}

CaptureFormat OverlayVideo::latestFormat() const {
    std::lock_guard g(lock_);
    return latestFormat_;
}

bool OverlayVideo::shown() const {
    std::lock_guard g(lock_);
    return shown_;
}

void OverlayVideo::show() {
    {
        // The lock ends before the device is called, so a frame delivered from within that call
        // can take lock_ itself.
        std::lock_guard g(lock_);
        shown_ = true;
    }
    if (auto aware = liveAware()) aware->switcherWillShow();
}

void OverlayVideo::hide() {
    {
        std::lock_guard g(lock_);
        shown_ = false;
    }
    if (auto aware = liveAware()) aware->switcherDidHide();
}

void OverlayVideo::stop() { device_->stop(); }

void OverlayVideo::didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) {
    bool first, shown;
    {
        std::lock_guard g(lock_);
        // Read before latest_ is replaced. After a show that came too early, the device thus gets
        // switcherWillShow a second time, once a picture is there.
        first = !latest_;
        latest_ = frame.pixelBuffer;
        latestFormat_ = frame.format;
        shown = shown_;
    }
    // A video turned on before its first picture arrived starts playing now.
    if (first && shown)
        if (auto aware = liveAware()) aware->switcherWillShow();
}

}  // namespace velmorant
