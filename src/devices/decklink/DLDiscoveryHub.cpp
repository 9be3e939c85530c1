/*
 * Turns driver notifications into queued work that keeps a list of present devices and relays
 * changes to the current subscriptions. Adding a subscription installs the driver callback if need
 * be, then replays the devices already present. On the receiving side, a discovery object wraps a
 * device that has an input as a capture device, lists it under its own mutex and signals its
 * listeners. The hub's lists are touched on the queue alone and need no lock. Messages name the
 * subscription they were meant for, so those from before a stop or restart are ignored.
 */
#include "devices/decklink/DLDiscoveryHub.h"

#include <algorithm>

#include "devices/decklink/SimulatedCards.h"

namespace velmorant {

using namespace decklink;

/// Registered with the driver for the life of the process; holds the hub.
class DLDiscoveryHub::Callback final : public DeviceNotificationCallback {
public:
    explicit Callback(std::shared_ptr<DLDiscoveryHub> hub) : hub_(std::move(hub)) {}
    Result deckLinkDeviceArrived(const std::shared_ptr<DeckLink>& device) override {
        if (auto hub = hub_.lock()) hub->driverDeviceArrived(device);
        return Result::ok;
    }
    Result deckLinkDeviceRemoved(const std::shared_ptr<DeckLink>& device) override {
        if (auto hub = hub_.lock()) hub->driverDeviceRemoved(device);
        return Result::ok;
    }

private:
    // Weak: the driver keeps the callback forever, and a hub made for a test must still go.
    std::weak_ptr<DLDiscoveryHub> hub_;
};

DLDiscoveryHub& DLDiscoveryHub::shared() {
    // Simulated cards only when the environment asks for them (tests and measurements).
    static std::shared_ptr<DLDiscoveryHub> hub = [] {
        if (auto simulated = SimulatedCards::fromEnvironment()) return create(std::move(*simulated));
        return create(DeckLinkLoader::load());
    }();
    return *hub;
}

std::shared_ptr<DLDiscoveryHub> DLDiscoveryHub::create(LoadedDriver driver, HostClock& clock) {
    return std::make_shared<DLDiscoveryHub>(std::move(driver), clock);
}

DLDiscoveryHub::DLDiscoveryHub(LoadedDriver driver, HostClock& clock)
    : driver_(std::move(driver)), clock_(clock), queue_(queueLabel) {}

DLDiscoveryHub::~DLDiscoveryHub() = default;

// Runs on the queue for each added subscription, so a failed install is tried again with the next
// one; a discovery object or callback already made is reused.
void DLDiscoveryHub::installIfNeeded() {
    if (installed_) return;
    if (!discovery_) discovery_ = driver_.api->createDiscovery();
    if (!discovery_) return;
    if (!callback_) callback_ = std::make_shared<Callback>(shared_from_this());
    installed_ = succeeded(discovery_->installDeviceNotifications(callback_));
}

void DLDiscoveryHub::addSubscription(std::shared_ptr<DLDiscoverySubscription> subscription) {
    std::weak_ptr<DLDiscoveryHub> weak = weak_from_this();
    queue_.async([weak, subscription = std::move(subscription)] {
        auto self = weak.lock();
        if (!self) return;
        // The driver's arrivals are queued behind this block, so by the time they run the new
        // subscription is listed. It hears of earlier devices from the replay below and of later
        // ones from driverDeviceArrived, each once.
        self->installIfNeeded();
        self->subscriptions_.push_back(subscription);
        auto present = self->present_;
        if (auto owner = subscription->owner())
            for (const auto& p : present) owner->subscriptionDeviceArrived(*subscription, p.device);
    });
}

void DLDiscoveryHub::removeSubscription(std::shared_ptr<DLDiscoverySubscription> subscription) {
    std::weak_ptr<DLDiscoveryHub> weak = weak_from_this();
    queue_.async([weak, subscription = std::move(subscription)] {
        if (auto self = weak.lock()) std::erase(self->subscriptions_, subscription);
    });
}

void DLDiscoveryHub::driverDeviceArrived(const std::shared_ptr<DeckLink>& device) {
    if (!device) return;
    std::weak_ptr<DLDiscoveryHub> weak = weak_from_this();
    queue_.async([weak, device] {
        auto self = weak.lock();
        if (!self) return;
        auto& present = self->present_;
        // A device announced twice is the same object, so comparing pointers is enough to report
        // it once.
        if (std::any_of(present.begin(), present.end(), [&](const Present& p) { return p.device == device; })) return;
        present.push_back(Present{device, DLDeviceInfo(*device).persistentID});
        auto subscriptions = self->subscriptions_;
        for (const auto& s : subscriptions)
            if (auto owner = s->owner()) owner->subscriptionDeviceArrived(*s, device);
    });
}

void DLDiscoveryHub::driverDeviceRemoved(const std::shared_ptr<DeckLink>& device) {
    if (!device) return;
    std::weak_ptr<DLDiscoveryHub> weak = weak_from_this();
    queue_.async([weak, device] {
        auto self = weak.lock();
        if (!self) return;
        auto& present = self->present_;
        auto it = std::find_if(present.begin(), present.end(), [&](const Present& p) { return p.device == device; });
        // A device never announced had no subscriber objects; nothing can match it.
        if (it == present.end()) return;
        // Copied out because the erase destroys the entry that holds it.
        std::string persistentID = it->persistentID;
        present.erase(it);
        auto subscriptions = self->subscriptions_;
        for (const auto& s : subscriptions)
            if (auto owner = s->owner()) owner->subscriptionDeviceRemoved(*s, persistentID);
    });
}

// MARK: DLDeviceDiscovery

std::shared_ptr<DLDeviceDiscovery> DLDeviceDiscovery::create(DLDiscoveryHub& hub) {
    return std::make_shared<DLDeviceDiscovery>(hub);
}

DLDeviceDiscovery::DLDeviceDiscovery(DLDiscoveryHub& hub) : hub_(hub) {}

DLDeviceDiscovery::~DLDeviceDiscovery() { stop(); }

bool DLDeviceDiscovery::driverAvailable() const { return hub_.api()->driverAvailable(); }

std::string DLDeviceDiscovery::installedAPIVersion() const { return hub_.api()->apiVersion().value_or(""); }

void DLDeviceDiscovery::start() {
    std::shared_ptr<DLDiscoverySubscription> subscription;
    {
        std::lock_guard lock(mutex_);
        if (subscription_) return;
        // Set before the hub learns of it: an arrival delivered at once must already find its
        // subscription current.
        subscription_ = subscription = std::make_shared<DLDiscoverySubscription>(weak_from_this());
    }
    hub_.addSubscription(std::move(subscription));
}

// Once subscription_ is empty, messages still queued for the old one fail the identity check.
// After a call from the destructor they do not get even that far, since the weak owner no longer
// locks.
void DLDeviceDiscovery::stop() {
    std::shared_ptr<DLDiscoverySubscription> subscription;
    {
        std::lock_guard lock(mutex_);
        subscription = std::move(subscription_);
        subscription_.reset();
        devices_.clear();
    }
    if (subscription) hub_.removeSubscription(std::move(subscription));
}

std::vector<std::shared_ptr<DLCaptureDevice>> DLDeviceDiscovery::devices() const {
    std::lock_guard lock(mutex_);
    return devices_;
}

// Checks twice that the message belongs to the current subscription, because the attributes are
// read and the device is made without the lock, and stop() may run meanwhile. The second check and
// the insertion share one lock, so a cleared list cannot gain a stale device. Comparing addresses
// suffices: the hub holds the old subscription during the call, so a new one cannot reuse its
// address.
void DLDeviceDiscovery::subscriptionDeviceArrived(const DLDiscoverySubscription& subscription,
                                                  const std::shared_ptr<DeckLink>& deckLink) {
    {
        std::lock_guard lock(mutex_);
        if (subscription_.get() != &subscription) return;
    }
    DLDeviceInfo info(*deckLink);
    if (!info.hasInput) return;
    auto device = DLCaptureDevice::create(deckLink, std::move(info), hub_.clock());
    {
        std::lock_guard lock(mutex_);
        if (subscription_.get() != &subscription) return;
        devices_.push_back(device);
    }
    // Emitted without the lock, so a listener may call devices(), which takes the same
    // non-recursive mutex.
    deviceArrived_.emit(device);
}

void DLDeviceDiscovery::subscriptionDeviceRemoved(const DLDiscoverySubscription& subscription,
                                                  const std::string& persistentID) {
    std::shared_ptr<DLCaptureDevice> removed;
    {
        std::lock_guard lock(mutex_);
        if (subscription_.get() != &subscription) return;
        auto it = std::find_if(devices_.begin(), devices_.end(),
                               [&](const auto& d) { return d->info().persistentID == persistentID; });
        // Reached for a device without an input, which was never listed; its removal is not
        // signalled.
        if (it == devices_.end()) return;
        removed = *it;
        devices_.erase(it);
    }
    // Comes before the signal, so listeners hear of a device that has already been told to stop.
    removed->stop();
    deviceRemoved_.emit(persistentID);
}

}  // namespace velmorant
