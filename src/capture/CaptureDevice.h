#pragma once
// One input: a card, camera, network source, test source, the placeholder or the switcher.
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceDelegate.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureFormat.h"
#include "capture/SignalStatus.h"

namespace velmorant {

class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

    /// Its `id` never changes while the device exists; sessions match devices by it.
    virtual CaptureDeviceInfo info() const = 0;

    /// The receiver of the output, or null. Held weakly so a device never keeps its receiver
    /// alive. Written on the receiving session's queue and read on the delivery thread at each
    /// delivery (deliveries to no receiver are dropped), so both sides are guarded here.
    virtual std::shared_ptr<CaptureDeviceDelegate> delegate() const;
    virtual void setDelegate(std::weak_ptr<CaptureDeviceDelegate> delegate);

    // Safe to read from any thread.
    virtual bool isCapturing() const = 0;
    virtual std::optional<CaptureFormat> activeFormat() const = 0;
    virtual SignalStatus signalStatus() const = 0;
    /// The formats offered on `connection`; may be empty.
    virtual std::vector<CaptureFormat> supportedFormats(CaptureConnection connection) const = 0;

    /// Starts capturing, or throws CaptureError. Called on the session's queue; may block while
    /// the hardware opens. Afterwards the device delivers from a thread of its own.
    virtual void start(const CaptureConfiguration& configuration) = 0;
    /// Ends capture and releases the hardware. The session clears the delegate first.
    virtual void stop() = 0;

protected:
    CaptureDevice() = default;

private:
    mutable std::mutex delegateMutex_;
    std::weak_ptr<CaptureDeviceDelegate> delegate_;
};

}  // namespace velmorant
