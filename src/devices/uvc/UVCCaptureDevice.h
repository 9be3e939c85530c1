#pragma once
// One USB camera or capture box as a capture input. `start` opens the camera, applies the
// format and frame duration that best fit the request, and delivers from the capture queue:
// every picture converted to '2vuy', sound of the paired microphone at 48 kHz, both on one
// timeline; a stall timer reports no signal when pictures stop, and the rate the camera really
// delivers is checked once per start. Devices are made and retired by UVCCaptureProvider.
//
// There is no permission prompt on Linux: a camera node the user may not open (EACCES, EPERM)
// is reported as access being off, and there is no "ask" state.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/RepeatingTimer.h"
#include "base/SerialQueue.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureManufacturer.h"
#include "devices/uvc/PlatformCaptureDevice.h"
#include "devices/uvc/UVCFormatChoice.h"
#include "devices/uvc/UvcAudioSource.h"
#include "devices/uvc/UvcBackend.h"
#include "devices/uvc/UvcPictureConverter.h"

namespace velmorant {

class UVCCaptureDevice final : public CaptureDevice, public std::enable_shared_from_this<UVCCaptureDevice> {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.uvc.capture";
    /// How long a read waits for a picture before the queue takes other work.
    static constexpr int readTimeoutMs = 20;
    /// Sound is read in blocks of this many sample frames.
    static constexpr int64_t audioBlockFrames = 1024;
    static constexpr const char* accessOffText =
        "Camera access is off for Velmorant Vazaro. Allow it under the system settings → Privacy & Security → Camera.";

    /// `audio` is the paired microphone, or null for a camera without one.
    static std::shared_ptr<UVCCaptureDevice> create(PlatformCaptureDevice camera, CaptureManufacturer manufacturer,
                                                    std::unique_ptr<UvcBackend> backend,
                                                    std::unique_ptr<UvcAudioSource> audio,
                                                    HostClock& clock = HostClock::system());
    ~UVCCaptureDevice() override;

    CaptureDeviceInfo info() const override { return info_; }
    bool isCapturing() const override;
    std::optional<CaptureFormat> activeFormat() const override;
    SignalStatus signalStatus() const override;
    std::vector<CaptureFormat> supportedFormats(CaptureConnection connection) const override;
    /// Throws CaptureError; must not be called on the capture queue.
    void start(const CaptureConfiguration& configuration) override;
    /// Waits for the capture queue; nothing happens (and nothing is logged) when idle.
    void stop() override;
    /// Stops and ends the connections; idempotent.
    void shutdown();

    /// The camera format and frame duration that best fit `configuration` now.
    std::optional<UVCFormatChoice::Chosen> pickDeviceFormat(const CaptureConfiguration& configuration) const;

    /// Set by the provider once the camera is gone; every later start throws deviceNotFound.
    void markRemoved();
    bool isRemoved() const;
    /// Called on the capture queue when the camera reports itself gone while streaming.
    [[nodiscard]] Connection connectUnplugged(std::function<void()> listener) { return unplugged_.connect(std::move(listener)); }

    /// Pictures and sound blocks dropped since the last start because they could not be read.
    uint64_t droppedSamples() const { return dropped_.load(); }
    /// The paired microphone's name, when there is one.
    std::optional<std::string> audioDeviceName() const;
    const PlatformCaptureDevice& camera() const { return camera_; }

    static std::string modelName(const PlatformCaptureDevice& camera, CaptureManufacturer manufacturer);
    static std::string busName(const PlatformCaptureDevice& camera);

    UVCCaptureDevice(PlatformCaptureDevice camera, CaptureManufacturer manufacturer, std::unique_ptr<UvcBackend> backend,
                     std::unique_ptr<UvcAudioSource> audio, HostClock& clock);

private:
    void stopLocked();
    void beginRunning(uint64_t run);
    void readStep(uint64_t run);
    void handleVideo(const UvcSample& sample);
    void handleAudio(std::shared_ptr<std::vector<uint8_t>> bytes, int64_t frames, int64_t hostNanos);
    void runAudio(std::stop_token stop, uint64_t run);
    void checkStall(uint64_t dueTicks);
    void setSignal(const SignalStatus& status);
    MediaTime timeBase(std::optional<int64_t> ptsNanos, int64_t hostNanos);
    void countDrop() { dropped_.fetch_add(1); }

    const PlatformCaptureDevice camera_;
    const CaptureManufacturer manufacturer_;
    const CaptureDeviceInfo info_;
    HostClock& clock_;
    std::unique_ptr<UvcBackend> backend_;
    std::unique_ptr<UvcAudioSource> audio_;

    // Start and stop take this one, so that they never overlap.
    mutable std::mutex controlMutex_;
    CaptureConfiguration configuration_;
    MediaTime frameDuration_ = MediaTime::make(1001, 60000);
    std::unique_ptr<RepeatingTimer> stallTimer_;
    std::jthread audioThread_;
    bool audioRunning_ = false;

    // Touched on the capture queue only (and reset by start before the queue runs).
    UvcPictureConverter converter_;
    std::optional<int64_t> lastFrameHost_;
    uint64_t frames_ = 0;
    MediaTime ptsAnchor_;
    UVCFormatChoice::DeliveredRateCheck rateCheck_;
    uint64_t stallTicks_ = 0;
    uint64_t backendBadFrames_ = 0;

    mutable std::mutex lock_;
    std::optional<CaptureFormat> activeFormat_;
    SignalStatus signalStatus_;
    bool isCapturing_ = false;
    bool removed_ = false;
    // Which start the queued work belongs to; work of an earlier one does nothing.
    std::atomic<uint64_t> run_{0};

    std::atomic<uint64_t> dropped_{0};
    Signal<> unplugged_;
    SerialQueue queue_;
};

}  // namespace velmorant
