#pragma once
// The replay output as a switcher input: a capture device whose pictures are the replay
// engine's shown frames and whose sound is the replay audio, so the operator cuts to replay like
// to any camera. It is kept at the end of the switcher's inputs and not counted toward its limit,
// and it is told when the switcher puts it on Live and takes it off.
//
// `deliver` runs on the replay engine's queue (pictures) and on the replay audio path (sound);
// start, stop and the queries come from the switcher. One lock guards the capture flag, the
// format and the counters; the delegate and the show/hide listeners are called without it.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "capture/CaptureAudioPacket.h"
#include "capture/CaptureDevice.h"
#include "capture/DisplayFrame.h"
#include "program/SwitcherKeepsLast.h"
#include "program/SwitcherLiveAware.h"

namespace velmorant {

class ReplayInputDevice final : public CaptureDevice, public SwitcherLiveAware, public SwitcherKeepsLast {
public:
    /// The fixed id under which the switcher and the model know the replay input.
    static const Uuid inputID;
    /// The fixed device id (mock, "replay") that tells the replay input from the other inputs.
    static const CaptureDeviceID deviceID;

    ReplayInputDevice() = default;

    /// Fixed: (mock, "replay"), named "Vazaro", virtual, 2 audio channels, no format detection.
    CaptureDeviceInfo info() const override;
    bool isCapturing() const override;
    /// The format of the last picture delivered; none before the first.
    std::optional<CaptureFormat> activeFormat() const override;
    /// Locked to the last picture's format, unknown before the first.
    SignalStatus signalStatus() const override;
    std::vector<CaptureFormat> supportedFormats(CaptureConnection) const override { return {}; }
    /// Never fails; the configuration is ignored.
    void start(const CaptureConfiguration& configuration) override;
    void stop() override;

    void switcherWillShow() override { show_.emit(); }
    void switcherDidHide() override { hide_.emit(); }
    /// Called when the switcher is about to show replay on Live.
    [[nodiscard]] Connection connectShow(std::function<void()> listener) { return show_.connect(std::move(listener)); }
    /// Called when the switcher took replay off Live.
    [[nodiscard]] Connection connectHide(std::function<void()> listener) { return hide_.connect(std::move(listener)); }

    /// A replay picture: dropped unless capturing; otherwise handed on as the n-th picture
    /// (stream time n/60 s), the first ever preceded by the signal locking to its format.
    void deliver(const DisplayFrame& picture);
    /// Replay sound: dropped unless capturing; otherwise handed on with its stream time counted
    /// in delivered sample frames at the packet's rate.
    void deliver(const CaptureAudioPacket& packet);

private:
    Signal<> show_;
    Signal<> hide_;
    mutable std::mutex lock_;
    bool capturing_ = false;
    std::optional<CaptureFormat> format_;
    int64_t frameIndex_ = 0;
    int64_t audioFrames_ = 0;
};

}  // namespace velmorant
