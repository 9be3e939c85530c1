#pragma once
// Finds the inputs of AJA cards by scanning the driver's card list every 2 s on a queue of its
// own, keeps one AJACaptureDevice per input seen, and tells its subscribers which inputs
// arrived and which went. Subscribers are told on the hub's queue and must hand work elsewhere;
// `unsubscribe` waits for the queue, so it must never be called from a hub callback.
//
// AJADeviceDiscovery is the subscriber the capture provider owns.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Connection.h"
#include "base/RepeatingTimer.h"
#include "base/SerialQueue.h"
#include "devices/aja/AJACaptureDevice.h"

namespace velmorant {

class AJAHubSubscriber {
public:
    virtual ~AJAHubSubscriber() = default;
    virtual void hubArrived(const std::shared_ptr<AJACaptureDevice>& device) = 0;
    virtual void hubRemoved(const std::string& persistentID) = 0;
};

class AJADiscoveryHub {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.aja.discovery";
    /// The process's hub, over the installed backend.
    static AJADiscoveryHub& shared();

    explicit AJADiscoveryHub(std::shared_ptr<aja::AjaBackend> backend, HostClock& clock = HostClock::system());
    ~AJADiscoveryHub();
    AJADiscoveryHub(const AJADiscoveryHub&) = delete;
    AJADiscoveryHub& operator=(const AJADiscoveryHub&) = delete;

    /// Does not block; the subscriber hears of every known input first, then of later scans.
    void subscribe(std::weak_ptr<AJAHubSubscriber> subscriber);
    /// Waits for the queue. Refused (does nothing) from a hub callback.
    void unsubscribe(const AJAHubSubscriber* subscriber);
    std::vector<std::shared_ptr<AJACaptureDevice>> devices();
    int64_t scans();
    /// One scan; runs on the queue.
    void scan();

    const std::shared_ptr<aja::AjaBackend>& backend() const { return backend_; }
    HostClock& clock() const { return clock_; }
    /// Builds the identity of every usable input of the cards present.
    static std::map<std::string, AJAInputInfo> inputsOf(aja::AjaBackend& backend);

private:
    const std::shared_ptr<aja::AjaBackend> backend_;
    HostClock& clock_;
    SerialQueue queue_;
    // Touched only on the queue.
    std::unique_ptr<RepeatingTimer> timer_;
    std::map<std::string, std::shared_ptr<AJACaptureDevice>> devices_;
    std::vector<std::weak_ptr<AJAHubSubscriber>> subscribers_;
    int64_t scans_ = 0;
};

class AJADeviceDiscovery final : public AJAHubSubscriber, public std::enable_shared_from_this<AJADeviceDiscovery> {
public:
    static constexpr const char* sdkVersion = "18.0.0";
    /// Over the process's hub unless given one.
    explicit AJADeviceDiscovery(AJADiscoveryHub& hub = AJADiscoveryHub::shared());
    ~AJADeviceDiscovery() override;

    bool driverAvailable() const;
    bool hardwarePresent() const;
    /// Subscribes when the driver is installed.
    void start();
    void stop();
    std::vector<std::shared_ptr<AJACaptureDevice>> devices();
    AJADiscoveryHub& hub() const { return hub_; }

    /// Connected before `start`; called on the hub's queue.
    [[nodiscard]] Connection connectDeviceArrived(
        std::function<void(const std::shared_ptr<AJACaptureDevice>&)> listener) {
        return deviceArrived_.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectDeviceRemoved(std::function<void(const std::string&)> listener) {
        return deviceRemoved_.connect(std::move(listener));
    }

    void hubArrived(const std::shared_ptr<AJACaptureDevice>& device) override;
    void hubRemoved(const std::string& persistentID) override;

private:
    AJADiscoveryHub& hub_;
    bool subscribed_ = false;
    Signal<const std::shared_ptr<AJACaptureDevice>&> deviceArrived_;
    Signal<const std::string&> deviceRemoved_;
};

}  // namespace velmorant
