#pragma once
// Receives one device's output. Devices call it from their own delivery threads, so every
// implementation must be callable from any thread and must not block.
#include <string>

#include "capture/CaptureAudioPacket.h"
#include "capture/CaptureError.h"
#include "capture/CaptureFormat.h"
#include "capture/CaptureFrame.h"
#include "capture/SignalStatus.h"

namespace velmorant {

class CaptureDevice;

class CaptureDeviceDelegate {
public:
    virtual ~CaptureDeviceDelegate() = default;

    /// One picture; pictures arrive in capture order.
    virtual void didReceiveFrame(CaptureDevice& device, const CaptureFrame& frame) = 0;
    /// One packet of interleaved PCM sound.
    virtual void didReceiveAudio(CaptureDevice& device, const CaptureAudioPacket& packet) = 0;
    virtual void signalDidChange(CaptureDevice& device, const SignalStatus& status) = 0;
    /// The device detected the format on its input.
    virtual void didDetectFormat(CaptureDevice& device, const CaptureFormat& format) = 0;
    /// Capture failed while running (start failures are thrown by `start` instead).
    virtual void didFail(CaptureDevice& device, const CaptureError& error) = 0;
    /// Something the operator should know; capture goes on.
    virtual void didWarn(CaptureDevice& device, const std::string& message) = 0;
    /// Unplugged, switched off or lost on the network.
    virtual void captureDeviceWasRemoved(CaptureDevice& device) = 0;
    /// `count` pictures the card sent were lost on the way here (the device's buffer pool was
    /// exhausted); told at once, before the next picture, whose stream time lies past them.
    /// They are pictures of the show that this computer lost, not a gap in the signal.
    virtual void didLoseFrames(CaptureDevice& device, int64_t count) {
        (void)device;
        (void)count;
    }
};

}  // namespace velmorant
