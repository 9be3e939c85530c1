/*
 * Passes replay pictures and sound packets on to the capture delegate, stamped with stream times
 * counted here. Both deliver overloads work in two steps: under the lock they check the capture
 * flag and advance a counter, then they release it and call the delegate. The delegate can
 * therefore ask for signalStatus() or activeFormat(), which take the same non-recursive lock.
 * Stopping clears only the capture flag, so the format and the counters carry on across a restart.
 */
#include "replay/ReplayInputDevice.h"

#include <algorithm>
#include <limits>

#include "capture/CaptureDeviceDelegate.h"

namespace velmorant {

const Uuid ReplayInputDevice::inputID = *Uuid::parse("5C0F0000-0000-4000-8000-0000000000AA");
const CaptureDeviceID ReplayInputDevice::deviceID{CaptureManufacturer::mock, "replay"};

CaptureDeviceInfo ReplayInputDevice::info() const {
    CaptureDeviceInfo i;
    i.id = deviceID;
    i.name = "Vazaro";
    i.modelName = "Vazaro";
    i.busName = "Vazaro";
    i.inputs = {CaptureConnection::virtual_};
    i.maxAudioChannels = 2;
    i.supportsFormatDetection = false;
    return i;
}

bool ReplayInputDevice::isCapturing() const {
    std::lock_guard guard(lock_);
    return capturing_;
}

std::optional<CaptureFormat> ReplayInputDevice::activeFormat() const {
    std::lock_guard guard(lock_);
    return format_;
}

SignalStatus ReplayInputDevice::signalStatus() const {
    std::lock_guard guard(lock_);
    return format_ ? SignalStatus::locked(*format_) : SignalStatus::unknown();
}

void ReplayInputDevice::start(const CaptureConfiguration&) {
    std::lock_guard guard(lock_);
    capturing_ = true;
}

void ReplayInputDevice::stop() {
    std::lock_guard guard(lock_);
    capturing_ = false;
}

void ReplayInputDevice::deliver(const DisplayFrame& picture) {
    bool first = false;
    int64_t n = 0;
    {
        std::lock_guard guard(lock_);
        if (!capturing_) return;
        first = !format_;
        format_ = picture.format;
        // Counting starts at 1, so the first picture gets stream time 1/60 s; pictures dropped
        // above use up no number.
        n = ++frameIndex_;
    }
    auto receiver = delegate();
    if (!receiver) return;
    if (first) receiver->signalDidChange(*this, SignalStatus::locked(picture.format));
    CaptureFrame frame;
    frame.pixelBuffer = picture.pixelBuffer;
    frame.format = picture.format;
    frame.streamTime = MediaTime::make(n, 60);
    frame.duration = MediaTime::make(1, 60);
    frame.hostTime = picture.hostTime;
    frame.hasValidSignal = true;
    receiver->didReceiveFrame(*this, frame);
}

void ReplayInputDevice::deliver(const CaptureAudioPacket& packet) {
    int64_t t = 0;
    {
        std::lock_guard guard(lock_);
        if (!capturing_) return;
        // The packet starts where the earlier ones ended: two packets of 1024 frames at 48000 Hz
        // start at 0 and 1024/48000 s. A negative count adds nothing, so the count never runs
        // back.
        t = audioFrames_;
        audioFrames_ += std::max<int64_t>(packet.frameCount, 0);
    }
    auto receiver = delegate();
    if (!receiver) return;
    CaptureAudioPacket copy = packet;
    // The timescale has to be a positive 32-bit number; a rate of 0 becomes 1.
    const int64_t rate = std::clamp<int64_t>(packet.format.sampleRate, 1, std::numeric_limits<int32_t>::max());
    copy.streamTime = MediaTime::make(t, int32_t(rate));
    copy.mediaTime.reset();
    receiver->didReceiveAudio(*this, copy);
}

}  // namespace velmorant
