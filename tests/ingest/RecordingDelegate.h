#pragma once
// A capture delegate that keeps everything a device tells it, for the SRT input tests.
#include <mutex>
#include <string>
#include <vector>

#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceDelegate.h"

namespace velmorant::test {

class RecordingDelegate final : public CaptureDeviceDelegate {
public:
    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override {
        std::lock_guard guard(mutex);
        frames.push_back(frame);
    }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) override {
        std::lock_guard guard(mutex);
        audio.push_back(packet);
    }
    void signalDidChange(CaptureDevice&, const SignalStatus& status) override {
        std::lock_guard guard(mutex);
        signals.push_back(status);
    }
    void didDetectFormat(CaptureDevice&, const CaptureFormat& format) override {
        std::lock_guard guard(mutex);
        detected.push_back(format);
    }
    void didFail(CaptureDevice&, const CaptureError& error) override {
        std::lock_guard guard(mutex);
        failures.push_back(error.message());
    }
    void didWarn(CaptureDevice&, const std::string& message) override {
        std::lock_guard guard(mutex);
        warnings.push_back(message);
    }
    void captureDeviceWasRemoved(CaptureDevice&) override {
        std::lock_guard guard(mutex);
        ++removed;
    }

    template <class F>
    auto read(F&& f) {
        std::lock_guard guard(mutex);
        return f();
    }

    std::mutex mutex;
    std::vector<CaptureFrame> frames;
    std::vector<CaptureAudioPacket> audio;
    std::vector<SignalStatus> signals;
    std::vector<CaptureFormat> detected;
    std::vector<std::string> failures;
    std::vector<std::string> warnings;
    int removed = 0;
};

}  // namespace velmorant::test
