/*
 * Keeps a snapshot of the devices that all providers report and refreshes it on the main thread. A
 * provider's change report arrives on any thread, is posted to the main executor and ends in a
 * full rebuild there. Info lookups and groups read the snapshot, while the search for a live
 * device asks the providers directly, so the two can differ until the next refresh.
 */
#include "capture/CaptureDeviceManager.h"

namespace velmorant {

// Rounds up because the next whole second below the minimum would be out of range.
Date CaptureDeviceManager::distantPast() {
    // The earliest whole second a date can hold (year 1677: dates count nanoseconds in 64 bits).
    return std::chrono::ceil<std::chrono::seconds>(Date::min());
}

CaptureDeviceManager::CaptureDeviceManager(Providers providers, MainExecutor& mainExecutor,
                                           std::function<Date()> now)
    : providers_(std::move(providers)),
      lastRefresh_(distantPast()),
      mainExecutor_(mainExecutor),
      now_(std::move(now)),
      alive_(std::make_shared<CaptureDeviceManager*>(this)) {
    // Runs in the body because the listeners need the liveness token, which is initialized above.
    listenTo(providers_.get());
}

CaptureDeviceManager::~CaptureDeviceManager() = default;

void CaptureDeviceManager::listenTo(const Providers& providers) {
    // Dropping the old connections first keeps replaced providers from triggering refreshes.
    providerConnections_.clear();
    std::weak_ptr<CaptureDeviceManager*> weak = alive_;
    MainExecutor* main = &mainExecutor_;
    for (auto& provider : providers) {
        if (!provider) continue;
        // Called on the provider's own thread: only schedule the refresh on the main thread.
        providerConnections_.add(provider->connectDevicesDidChange([weak, main] {
            main->post([weak] {
                // The manager may be gone by the time this runs; the token is then expired and
                // nothing happens.
                if (auto manager = weak.lock()) (*manager)->refresh();
            });
        }));
    }
}

void CaptureDeviceManager::setProviders(Providers providers) {
    listenTo(providers);
    providers_.set(std::move(providers));
}

Connection CaptureDeviceManager::connectDevicesChanged(
    std::function<void(const std::vector<CaptureDeviceInfo>&)> listener) {
    return devicesChanged_.connect(std::move(listener));
}

void CaptureDeviceManager::startMonitoring() {
    for (auto& provider : providers_.get())
        if (provider) provider->startMonitoring();
    // A family with a fixed list may never report a change, so the first snapshot is taken here.
    refresh();
}

void CaptureDeviceManager::refresh() {
    std::vector<CaptureDeviceInfo> infos;
    Availability availability;
    for (auto& provider : providers_.get()) {
        if (!provider) continue;
        auto manufacturer = provider->manufacturer();
        // If two providers share a manufacturer, the later one's availability stands, while the
        // devices of both are listed.
        availability.insert_or_assign(manufacturer, provider->availability());
        for (auto& device : provider->devices())
            if (device) infos.push_back(device->info());
    }
    deviceInfos_.set(infos);
    availability_.set(std::move(availability));
    lastRefresh_.set(now_());
    devicesChanged_.emit(infos);
}

std::optional<CaptureDeviceInfo> CaptureDeviceManager::info(const CaptureDeviceID& id) const {
    for (auto& info : deviceInfos_.get())
        if (info.id == id) return info;
    return std::nullopt;
}

std::shared_ptr<CaptureDevice> CaptureDeviceManager::device(const CaptureDeviceID& id) const {
    for (auto& provider : providers_.get()) {
        // Comparing the family first avoids asking unrelated providers for their devices.
        if (!provider || provider->manufacturer() != id.manufacturer) continue;
        for (auto& device : provider->devices())
            if (device && device->info().id == id) return device;
    }
    return nullptr;
}

std::vector<CaptureDeviceManager::DeviceGroup> CaptureDeviceManager::groupedDevices() const {
    std::vector<DeviceGroup> groups;
    for (auto manufacturer : allCaptureManufacturers) {
        DeviceGroup group{manufacturer, {}};
        for (auto& info : deviceInfos_.get())
            if (info.id.manufacturer == manufacturer) group.devices.push_back(info);
        // A family without devices still gets its group, with an empty list.
        groups.push_back(std::move(group));
    }
    return groups;
}

}  // namespace velmorant
