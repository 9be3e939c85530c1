#pragma once
// The one registry of inputs: holds the provider of every device family, keeps an observable
// snapshot of their devices and availability, and finds the live device for a saved ID.
// Used on the main thread; providers may report changes from any thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/Connection.h"
#include "base/Json.h"
#include "base/MainExecutor.h"
#include "base/ObservableProperty.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceProvider.h"
#include "capture/CaptureManufacturer.h"
#include "capture/ProviderAvailability.h"

namespace velmorant {

class CaptureDeviceManager {
public:
    using Providers = std::vector<std::shared_ptr<CaptureDeviceProvider>>;
    using Availability = std::map<CaptureManufacturer, ProviderAvailability>;

    /// One family with the snapshot's devices of it.
    struct DeviceGroup {
        CaptureManufacturer manufacturer;
        std::vector<CaptureDeviceInfo> devices;
        bool operator==(const DeviceGroup&) const = default;
    };

    /// `lastRefresh` until the first refresh: earlier than any date a refresh can have.
    static Date distantPast();

    /// Stores the providers and listens to each of them: a change they report is posted to
    /// `mainExecutor`, where it triggers a refresh. Nothing is scanned yet. `now` dates the
    /// refreshes.
    CaptureDeviceManager(Providers providers, MainExecutor& mainExecutor,
                         std::function<Date()> now = [] { return std::chrono::system_clock::now(); });
    ~CaptureDeviceManager();
    CaptureDeviceManager(const CaptureDeviceManager&) = delete;
    CaptureDeviceManager& operator=(const CaptureDeviceManager&) = delete;

    /// Starts every provider's monitoring in list order, then refreshes.
    void startMonitoring();
    /// Rebuilds the snapshot from the providers and calls `onDevicesChanged`.
    void refresh();
    /// The snapshot's info for `id`; absent before the first refresh.
    std::optional<CaptureDeviceInfo> info(const CaptureDeviceID& id) const;
    /// The live device for `id`, asked of the providers of its family (not the snapshot).
    std::shared_ptr<CaptureDevice> device(const CaptureDeviceID& id) const;
    /// One group per family in the order of the families, each with its snapshot devices.
    std::vector<DeviceGroup> groupedDevices() const;

    // Observable properties: observers are told only of a value that differs from the stored one.
    const Providers& providers() const { return providers_.get(); }
    /// Listens to `providers` instead of the ones before.
    void setProviders(Providers providers);
    uint64_t observeProviders(std::function<void(const Providers&)> observer) { return providers_.observe(std::move(observer)); }

    const std::vector<CaptureDeviceInfo>& deviceInfos() const { return deviceInfos_.get(); }
    void setDeviceInfos(std::vector<CaptureDeviceInfo> infos) { deviceInfos_.set(std::move(infos)); }
    uint64_t observeDeviceInfos(std::function<void(const std::vector<CaptureDeviceInfo>&)> observer) {
        return deviceInfos_.observe(std::move(observer));
    }

    const Availability& availability() const { return availability_.get(); }
    void setAvailability(Availability availability) { availability_.set(std::move(availability)); }
    uint64_t observeAvailability(std::function<void(const Availability&)> observer) {
        return availability_.observe(std::move(observer));
    }

    Date lastRefresh() const { return lastRefresh_.get(); }
    void setLastRefresh(Date date) { lastRefresh_.set(date); }
    uint64_t observeLastRefresh(std::function<void(const Date&)> observer) {
        return lastRefresh_.observe(std::move(observer));
    }

    /// Told on the main thread of the new list after every refresh.
    [[nodiscard]] Connection connectDevicesChanged(std::function<void(const std::vector<CaptureDeviceInfo>&)> listener);

private:
    void listenTo(const Providers& providers);

    ObservableProperty<Providers> providers_;
    ObservableProperty<std::vector<CaptureDeviceInfo>> deviceInfos_;
    ObservableProperty<Availability> availability_;
    ObservableProperty<Date> lastRefresh_;
    MainExecutor& mainExecutor_;
    std::function<Date()> now_;
    // Provider listeners hold this weakly; it dies with the manager, so a refresh they posted
    // earlier does nothing afterwards.
    std::shared_ptr<CaptureDeviceManager*> alive_;
    Signal<const std::vector<CaptureDeviceInfo>&> devicesChanged_;
    ConnectionBag providerConnections_;
};

}  // namespace velmorant
