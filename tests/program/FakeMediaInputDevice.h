#pragma once
// Stands in for the media player's input device: records what it is told and delivers
// pictures to its delegate when the test says so.
#include <atomic>
#include <mutex>
#include <vector>

#include "capture/CaptureDevice.h"
#include "program/SwitcherLiveAware.h"

namespace velmorant::test {

class FakeMediaInputDevice final : public CaptureDevice, public SwitcherLiveAware {
public:
    CaptureDeviceInfo info() const override { return {}; }
    bool isCapturing() const override { return capturing; }
    std::optional<CaptureFormat> activeFormat() const override { return std::nullopt; }
    SignalStatus signalStatus() const override { return {}; }
    std::vector<CaptureFormat> supportedFormats(CaptureConnection) const override { return {}; }
    void start(const CaptureConfiguration&) override {
        ++starts;
        capturing = true;
    }
    void stop() override {
        ++stops;
        capturing = false;
    }
    void switcherWillShow() override { ++shows; }
    void switcherDidHide() override { ++hides; }

    /// Hands one picture to the delegate, as the player's delivery thread does.
    void deliver(PixelBufferRef picture, CaptureFormat format) {
        if (auto d = delegate()) {
            CaptureFrame frame;
            frame.pixelBuffer = std::move(picture);
            frame.format = format;
            d->didReceiveFrame(*this, frame);
        }
    }

    std::atomic<bool> capturing{false};
    std::atomic<int> starts{0}, stops{0}, shows{0}, hides{0};
};

}  // namespace velmorant::test
