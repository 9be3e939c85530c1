/*
 * Wraps each card input reported by the discovery in a capture device, keeps those devices in a
 * list keyed by persistent id, and joins several providers into one. `startMonitoring` connects
 * the handlers and starts the discovery; arrivals and removals then edit the list under `lock_`,
 * and listeners are told after it is released. The combined provider keeps no device list: it asks
 * its parts on each call and passes their change notices on.
 */
#include "devices/aja/AJANTV2CaptureProvider.h"

#include <algorithm>

#include "diagnostics/AppLog.h"

namespace velmorant {

// The constructor is private, so `make_shared` cannot reach it. Shared ownership is required,
// because `startMonitoring` takes a weak reference to the object.
std::shared_ptr<AJANTV2CaptureProvider> AJANTV2CaptureProvider::create(AJADiscoveryHub& hub) {
    return std::shared_ptr<AJANTV2CaptureProvider>(new AJANTV2CaptureProvider(hub));
}

AJANTV2CaptureProvider::AJANTV2CaptureProvider(AJADiscoveryHub& hub)
    : discovery_(std::make_shared<AJADeviceDiscovery>(hub)) {}

AJANTV2CaptureProvider::~AJANTV2CaptureProvider() { shutdown(); }

void AJANTV2CaptureProvider::shutdown() { discovery_->stop(); }

ProviderAvailability AJANTV2CaptureProvider::availability() const {
    if (discovery_->driverAvailable()) return ProviderAvailability::available();
    return ProviderAvailability::unavailable(std::string("AJA Desktop Software is not installed. Install it from ") +
                                             supportAddress + ", then relaunch.");
}

std::vector<std::shared_ptr<CaptureDevice>> AJANTV2CaptureProvider::devices() const {
    std::vector<std::shared_ptr<AJANTV2CaptureDevice>> sorted;
    {
        std::lock_guard guard(lock_);
        for (const auto& [id, device] : wrapped_) sorted.push_back(device);
    }
    // Works on the copy, so the sort and its name reads do not hold up arrivals and removals.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->info().name < b->info().name; });
    return {sorted.begin(), sorted.end()};
}

void AJANTV2CaptureProvider::startMonitoring() {
    {
        std::lock_guard guard(lock_);
        if (started_) return;
        // Set before the driver check, so a first call without a driver also uses up the one
        // start.
        started_ = true;
    }
    if (!discovery_->driverAvailable()) {
        AppLog::shared().notice(LogCategory::device, [] { return "AJA: driver not installed; KONA/Io cards disabled"; });
        return;
    }
    AppLog::shared().info(LogCategory::device, [] {
        return std::string("AJA: NTV2 SDK ") + AJADeviceDiscovery::sdkVersion + " compiled; looking for cards";
    });
    // The handlers hold the provider weakly: a strong reference would form a cycle through
    // `discovery_`. A successful `lock()` keeps the provider alive until the handler returns.
    std::weak_ptr<AJANTV2CaptureProvider> weak = weak_from_this();
    discoveryConnections_.add(discovery_->connectDeviceArrived([weak](const std::shared_ptr<AJACaptureDevice>& bridge) {
        if (auto self = weak.lock()) self->arrived(bridge);
    }));
    discoveryConnections_.add(discovery_->connectDeviceRemoved([weak](const std::string& id) {
        if (auto self = weak.lock()) self->removed(id);
    }));
    // Comes after both connections, so that cards reported during the start are not missed.
    discovery_->start();
}

void AJANTV2CaptureProvider::arrived(const std::shared_ptr<AJACaptureDevice>& bridge) {
    auto device = AJANTV2CaptureDevice::create(bridge, discovery_->hub().clock());
    const AJAInputInfo& info = bridge->info();
    {
        std::lock_guard guard(lock_);
        // A repeated id puts the new device into the old slot, so the list never holds two entries
        // for one input and its place among equal names stays.
        auto it = std::find_if(wrapped_.begin(), wrapped_.end(), [&](const auto& e) { return e.first == info.persistentID; });
        if (it != wrapped_.end())
            it->second = device;
        else
            wrapped_.emplace_back(info.persistentID, device);
    }
    AppLog::shared().notice(LogCategory::device,
                            [&] { return "AJA arrived: " + info.displayName + " bus=" + info.busName; });
    // Called without `lock_`: a listener may call `devices()`, which takes this non-recursive
    // mutex again.
    notifyDevicesDidChange();
}

void AJANTV2CaptureProvider::removed(const std::string& persistentID) {
    std::shared_ptr<AJANTV2CaptureDevice> device;
    {
        std::lock_guard guard(lock_);
        auto it = std::find_if(wrapped_.begin(), wrapped_.end(), [&](const auto& e) { return e.first == persistentID; });
        if (it != wrapped_.end()) {
            // This reference keeps the device alive after the erase, for the calls below.
            device = it->second;
            wrapped_.erase(it);
        }
    }
    AppLog::shared().warning(LogCategory::device, [&] { return "AJA removed: " + persistentID; });
    if (device) {
        // Marked before the delegate hears of it, so a restart tried from the callback already
        // fails.
        device->markRemoved();
        if (auto d = device->delegate()) d->captureDeviceWasRemoved(*device);
    }
    notifyDevicesDidChange();
}

AJACombinedProvider::AJACombinedProvider(std::vector<std::shared_ptr<CaptureDeviceProvider>> parts)
    : parts_(std::move(parts)) {
    // `this` outlives the connections, which end first in its destruction.
    for (const auto& part : parts_) partsChanged_.add(part->connectDevicesDidChange([this] { notifyDevicesDidChange(); }));
}

// With no parts the answer is available, which also keeps `front()` off an empty vector. Two
// unavailable parts A and B give A's reason.
ProviderAvailability AJACombinedProvider::availability() const {
    if (parts_.empty()) return ProviderAvailability::available();
    for (const auto& part : parts_)
        if (auto a = part->availability(); a.isAvailable()) return a;
    return parts_.front()->availability();
}

std::vector<std::shared_ptr<CaptureDevice>> AJACombinedProvider::devices() const {
    std::vector<std::shared_ptr<CaptureDevice>> all;
    for (const auto& part : parts_) {
        auto devices = part->devices();
        all.insert(all.end(), devices.begin(), devices.end());
    }
    return all;
}

void AJACombinedProvider::startMonitoring() {
    for (const auto& part : parts_) part->startMonitoring();
}

}  // namespace velmorant
