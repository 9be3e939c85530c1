#pragma once
// The family of AJA card inputs, kept from the discovery hub's arrivals and removals, and the
// combination of several providers as one family with manufacturer aja.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/CaptureDeviceProvider.h"
#include "devices/aja/AJADiscoveryHub.h"
#include "devices/aja/AJANTV2CaptureDevice.h"

namespace velmorant {

class AJANTV2CaptureProvider final : public CaptureDeviceProvider,
                                     public std::enable_shared_from_this<AJANTV2CaptureProvider> {
public:
    static constexpr const char* supportAddress = "https://www.aja.com/support";
    static std::shared_ptr<AJANTV2CaptureProvider> create(AJADiscoveryHub& hub = AJADiscoveryHub::shared());
    ~AJANTV2CaptureProvider() override;

    CaptureManufacturer manufacturer() const override { return CaptureManufacturer::aja; }
    ProviderAvailability availability() const override;
    /// Sorted by name, equal names in arrival order.
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override;
    /// Effective once.
    void startMonitoring() override;
    /// Leaves the hub; idempotent. Not from a hub callback.
    void shutdown();

private:
    explicit AJANTV2CaptureProvider(AJADiscoveryHub& hub);
    void arrived(const std::shared_ptr<AJACaptureDevice>& bridge);
    void removed(const std::string& persistentID);

    const std::shared_ptr<AJADeviceDiscovery> discovery_;
    mutable std::mutex lock_;
    std::vector<std::pair<std::string, std::shared_ptr<AJANTV2CaptureDevice>>> wrapped_;
    bool started_ = false;
    // The discovery's arrivals and removals, made once by `startMonitoring`.
    ConnectionBag discoveryConnections_;
};

class AJACombinedProvider final : public CaptureDeviceProvider {
public:
    explicit AJACombinedProvider(std::vector<std::shared_ptr<CaptureDeviceProvider>> parts);
    CaptureManufacturer manufacturer() const override { return CaptureManufacturer::aja; }
    /// Available when one part is; otherwise the first part's reason.
    ProviderAvailability availability() const override;
    /// Every part's devices, in part order.
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override;
    void startMonitoring() override;
    const std::vector<std::shared_ptr<CaptureDeviceProvider>>& parts() const { return parts_; }

private:
    const std::vector<std::shared_ptr<CaptureDeviceProvider>> parts_;
    ConnectionBag partsChanged_;
};

}  // namespace velmorant
