#pragma once
// The one place that listens to the driver's device notifications: it installs them once,
// keeps the devices present, and tells its subscriptions of arrivals and removals, all on its
// own serial queue. DLDeviceDiscovery is the subscriber that makes capture devices.
#include <memory>
#include <string>
#include <vector>

#include "base/Connection.h"
#include "base/SerialQueue.h"
#include "devices/decklink/DLCaptureDevice.h"
#include "devices/decklink/DeckLinkLoader.h"

namespace velmorant {

class DLDiscoverySubscription;

/// Receives a subscription's messages on the hub's queue.
class DLDiscoveryOwner {
public:
    virtual ~DLDiscoveryOwner() = default;
    virtual void subscriptionDeviceArrived(const DLDiscoverySubscription& subscription,
                                           const std::shared_ptr<decklink::DeckLink>& device) = 0;
    virtual void subscriptionDeviceRemoved(const DLDiscoverySubscription& subscription,
                                           const std::string& persistentID) = 0;
};

class DLDiscoverySubscription {
public:
    explicit DLDiscoverySubscription(std::weak_ptr<DLDiscoveryOwner> owner) : owner_(std::move(owner)) {}
    std::shared_ptr<DLDiscoveryOwner> owner() const { return owner_.lock(); }

private:
    std::weak_ptr<DLDiscoveryOwner> owner_;
};

class DLDiscoveryHub final : public std::enable_shared_from_this<DLDiscoveryHub> {
public:
    static constexpr const char* queueLabel = "com.torvanel.Ombrel.DeckLink.discovery";

    /// The process's hub, over the driver the loader finds.
    static DLDiscoveryHub& shared();
    static std::shared_ptr<DLDiscoveryHub> create(decklink::LoadedDriver driver,
                                                  HostClock& clock = HostClock::system());
    ~DLDiscoveryHub();

    const std::shared_ptr<decklink::Api>& api() const { return driver_.api; }
    /// Why the family cannot be used; empty when the driver and adapter were loaded.
    const std::string& unavailableReason() const { return driver_.unavailableReason; }
    HostClock& clock() const { return clock_; }

    /// Both return at once; the work runs on the hub's queue.
    void addSubscription(std::shared_ptr<DLDiscoverySubscription> subscription);
    void removeSubscription(std::shared_ptr<DLDiscoverySubscription> subscription);

    /// From the driver's notification thread.
    void driverDeviceArrived(const std::shared_ptr<decklink::DeckLink>& device);
    void driverDeviceRemoved(const std::shared_ptr<decklink::DeckLink>& device);

    /// Waits until the work queued so far has run.
    void drain() { queue_.drain(); }

    DLDiscoveryHub(decklink::LoadedDriver driver, HostClock& clock);

private:
    class Callback;
    struct Present {
        std::shared_ptr<decklink::DeckLink> device;
        /// Read at arrival: a departing device may no longer answer.
        std::string persistentID;
    };
    void installIfNeeded();

    const decklink::LoadedDriver driver_;
    HostClock& clock_;
    // Touched on queue_ only.
    std::shared_ptr<decklink::Discovery> discovery_;
    std::shared_ptr<Callback> callback_;
    bool installed_ = false;
    std::vector<Present> present_;
    std::vector<std::shared_ptr<DLDiscoverySubscription>> subscriptions_;
    SerialQueue queue_;
};

/// The capture provider's view of the hub: one DLCaptureDevice per present device that has an
/// input, made anew at each start.
class DLDeviceDiscovery final : public DLDiscoveryOwner, public std::enable_shared_from_this<DLDeviceDiscovery> {
public:
    static constexpr const char* compiledSDKVersion = "16.0";

    static std::shared_ptr<DLDeviceDiscovery> create(DLDiscoveryHub& hub = DLDiscoveryHub::shared());
    ~DLDeviceDiscovery() override;

    bool driverAvailable() const;
    /// The installed driver's API version, or empty.
    std::string installedAPIVersion() const;

    /// The present devices arrive again, as new objects; a second start does nothing.
    void start();
    /// Forgets the devices (without stopping them) and leaves the hub.
    void stop();
    std::vector<std::shared_ptr<DLCaptureDevice>> devices() const;

    /// Called on the hub's queue.
    [[nodiscard]] Connection connectDeviceArrived(std::function<void(const std::shared_ptr<DLCaptureDevice>&)> listener) {
        return deviceArrived_.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectDeviceRemoved(std::function<void(const std::string&)> listener) {
        return deviceRemoved_.connect(std::move(listener));
    }

    void subscriptionDeviceArrived(const DLDiscoverySubscription& subscription,
                                   const std::shared_ptr<decklink::DeckLink>& device) override;
    void subscriptionDeviceRemoved(const DLDiscoverySubscription& subscription,
                                   const std::string& persistentID) override;

    explicit DLDeviceDiscovery(DLDiscoveryHub& hub);

private:
    DLDiscoveryHub& hub_;
    mutable std::mutex mutex_;
    std::shared_ptr<DLDiscoverySubscription> subscription_;
    std::vector<std::shared_ptr<DLCaptureDevice>> devices_;
    Signal<const std::shared_ptr<DLCaptureDevice>&> deviceArrived_;
    Signal<const std::string&> deviceRemoved_;
};

}  // namespace velmorant
