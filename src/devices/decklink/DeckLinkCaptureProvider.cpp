/*
 * Keeps a list of capture devices in step with what the discovery reports. startMonitoring
 * connects the two callbacks and starts the discovery; arrived then wraps each bridge in a device,
 * and removed takes it out again and tells its delegate. The list is guarded by lock_, which is
 * released before listeners are notified, so they can call devices from their handler.
 */
#include "devices/decklink/DeckLinkCaptureProvider.h"

#include <algorithm>

#include "diagnostics/AppLog.h"

namespace velmorant {

std::shared_ptr<DeckLinkCaptureProvider> DeckLinkCaptureProvider::create(DLDiscoveryHub& hub) {
    return std::make_shared<DeckLinkCaptureProvider>(hub);
}

DeckLinkCaptureProvider::DeckLinkCaptureProvider(DLDiscoveryHub& hub)
    : hub_(hub), discovery_(DLDeviceDiscovery::create(hub)) {}

DeckLinkCaptureProvider::~DeckLinkCaptureProvider() { shutdown(); }

void DeckLinkCaptureProvider::shutdown() {
    // Both connections are cut before the discovery stops, so stopping it cannot bring further
    // arrivals or removals here. started_ stays true, so monitoring does not resume afterwards.
    arrivals_.disconnect();
    removals_.disconnect();
    discovery_->stop();
}

ProviderAvailability DeckLinkCaptureProvider::availability() const {
    if (discovery_->driverAvailable()) return ProviderAvailability::available();
    std::string reason = hub_.unavailableReason();
    // The hub's own reason is preferred as the more specific one; the general text about a missing
    // installation fills in when it is empty.
    return ProviderAvailability::unavailable(reason.empty() ? decklink::DeckLinkLoader::notInstalledReason() : reason);
}

std::vector<std::shared_ptr<CaptureDevice>> DeckLinkCaptureProvider::devices() const {
    std::vector<std::shared_ptr<DeckLinkCaptureDevice>> list;
    {
        std::lock_guard lock(lock_);
        // Only the copying needs the lock. Sorting works on the copied pointers, so arrivals are
        // not held up by it.
        for (const auto& [id, device] : wrapped_) list.push_back(device);
    }
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->info().name < b->info().name; });
    return {list.begin(), list.end()};
}

void DeckLinkCaptureProvider::startMonitoring() {
    {
        std::lock_guard lock(lock_);
        if (started_) return;
        // Set before the driver check, so a call that finds no driver also uses up the single
        // start.
        started_ = true;
    }
    auto& log = AppLog::shared();
    if (!discovery_->driverAvailable()) {
        log.notice(LogCategory::device, [] { return "DeckLink: Desktop Video not installed; provider disabled"; });
        return;
    }
    log.info(LogCategory::device, [&] {
        return "DeckLink: API " + discovery_->installedAPIVersion() + " installed, SDK " +
               DLDeviceDiscovery::compiledSDKVersion + " compiled";
    });
    // The callbacks hold weak pointers because this object owns the discovery; strong ones could
    // keep both alive in a circle. weak_from_this gives something usable only when a shared
    // pointer owns the object, as after create.
    std::weak_ptr<DeckLinkCaptureProvider> weak = weak_from_this();
    arrivals_ = discovery_->connectDeviceArrived([weak](const std::shared_ptr<DLCaptureDevice>& bridge) {
        if (auto self = weak.lock()) self->arrived(bridge);
    });
    removals_ = discovery_->connectDeviceRemoved([weak](const std::string& id) {
        if (auto self = weak.lock()) self->removed(id);
    });
    // Started last, so that devices reported straight away find both callbacks connected.
    discovery_->start();
}

void DeckLinkCaptureProvider::arrived(const std::shared_ptr<DLCaptureDevice>& bridge) {
    auto device = DeckLinkCaptureDevice::create(bridge, hub_.clock());
    const DLDeviceInfo info = bridge->info();
    {
        std::lock_guard lock(lock_);
        auto it = std::find_if(wrapped_.begin(), wrapped_.end(), [&](const auto& e) { return e.first == info.persistentID; });
        // An ID already present keeps its place and gets the new device, so there are no
        // duplicates and arrival order stays as it was.
        if (it != wrapped_.end())
            it->second = device;
        else
            wrapped_.emplace_back(info.persistentID, device);
    }
    AppLog::shared().notice(LogCategory::device, [&] {
        return "DeckLink arrived: " + info.displayName + " [" + info.modelName + "] id=" + info.persistentID +
               " bus=" + info.busName;
    });
    notifyDevicesDidChange();
}

void DeckLinkCaptureProvider::removed(const std::string& persistentID) {
    std::shared_ptr<DeckLinkCaptureDevice> device;
    {
        std::lock_guard lock(lock_);
        auto it = std::find_if(wrapped_.begin(), wrapped_.end(), [&](const auto& e) { return e.first == persistentID; });
        // An unknown ID leaves device null: the removal is still logged and listeners are still
        // notified, but no device is marked.
        if (it != wrapped_.end()) {
            device = it->second;
            wrapped_.erase(it);
        }
    }
    AppLog::shared().warning(LogCategory::device, [&] { return "DeckLink removed: id=" + persistentID; });
    if (device) {
        // Marked before its delegate hears of it, so a start attempted from that handler throws
        // deviceNotFound.
        device->markRemoved();
        if (auto d = device->delegate()) d->captureDeviceWasRemoved(*device);
    }
    notifyDevicesDidChange();
}

}  // namespace velmorant
