#pragma once
// One NDI source as a capture input. Each start runs a receive thread of its own ("NDI receive:
// <name>") that pulls frames through the flat wrapper, delivers pictures and 48 kHz stereo
// 32-bit sound, reports silence and format changes, and passes the operator's tally back to the
// source. Starts and stops return at once; a run ends at its next check (within the 100 ms
// receive wait) once its generation is no longer current, and delivers nothing after that check.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/HostTime.h"
#include "capture/CaptureDevice.h"
#include "devices/ndi/VVNDI.h"

namespace velmorant {

class NDIReceiveRun;

class NDICaptureDevice final : public CaptureDevice {
public:
    static constexpr const char* receiverName = "Velmorant Vazaro";
    static constexpr uint32_t receiveWaitMs = 100;

    explicit NDICaptureDevice(std::string sourceName, HostClock& clock = HostClock::system());
    /// Ends the receive threads and waits for them.
    ~NDICaptureDevice() override;

    /// "STUDIO-PC (Camera 2)" → "Camera 2 · STUDIO-PC"; "(Camera 2)" → "Camera 2"; any name that
    /// is not "<text> (<inner>)" is returned unchanged.
    static std::string displayName(const std::string& sourceName);
    /// The OS name of a receive thread: "NDI receive: <name>" cut to 15 bytes at a UTF-8 boundary.
    static std::string threadName(const std::string& sourceName);

    const std::string& sourceName() const { return sourceName_; }
    CaptureDeviceInfo info() const override { return info_; }
    bool isCapturing() const override;
    std::optional<CaptureFormat> activeFormat() const override;
    SignalStatus signalStatus() const override;
    /// Empty: an NDI source decides its own format.
    std::vector<CaptureFormat> supportedFormats(CaptureConnection connection) const override;
    /// Throws CaptureError::sdkUnavailable without a runtime; otherwise starts a new run and
    /// returns without waiting for the source. The configuration is not used.
    void start(const CaptureConfiguration& configuration) override;
    void stop() override;
    /// Stops and waits for every receive thread to end; idempotent.
    void shutdown();

    struct Tally {
        bool onProgram = false;
        bool onPreview = false;
        bool operator==(const Tally&) const = default;
    };
    Tally tally() const;
    void setTally(Tally tally);

    /// Frames handled by runs that were no longer current (and so not delivered).
    uint64_t staleFrames() const;

private:
    struct Context;
    void run(uint64_t generation);
    bool isCurrent(uint64_t generation) const;
    void handleVideo(Context& context, const VVNDIVideo& video);
    void handleAudio(Context& context, const VVNDIAudio& audio);
    void setSignal(uint64_t generation, const SignalStatus& status);
    void reapFinished();

    const std::string sourceName_;
    const CaptureDeviceInfo info_;
    HostClock& clock_;

    mutable std::mutex lock_;
    std::optional<CaptureFormat> activeFormat_;
    SignalStatus signalStatus_;
    bool isCapturing_ = false;
    uint64_t generation_ = 0;
    Tally tally_;
    uint64_t staleFrames_ = 0;

    struct Thread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex threadsLock_;
    std::vector<Thread> threads_;
};

}  // namespace velmorant
