#pragma once
// The DeckLink family: one DeckLinkCaptureDevice per present input, kept from the discovery's
// arrivals and removals.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "capture/CaptureDeviceProvider.h"
#include "devices/decklink/DLDiscoveryHub.h"
#include "devices/decklink/DeckLinkCaptureDevice.h"

namespace velmorant {

class DeckLinkCaptureProvider final : public CaptureDeviceProvider,
                                      public std::enable_shared_from_this<DeckLinkCaptureProvider> {
public:
    static std::shared_ptr<DeckLinkCaptureProvider> create(DLDiscoveryHub& hub = DLDiscoveryHub::shared());
    ~DeckLinkCaptureProvider() override;

    CaptureManufacturer manufacturer() const override { return CaptureManufacturer::blackmagic; }
    ProviderAvailability availability() const override;
    /// Sorted by name, equal names in arrival order.
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override;
    /// Effective once, also without the driver.
    void startMonitoring() override;
    /// Leaves the discovery; idempotent. Not from a discovery callback.
    void shutdown();

    explicit DeckLinkCaptureProvider(DLDiscoveryHub& hub);

private:
    void arrived(const std::shared_ptr<DLCaptureDevice>& bridge);
    void removed(const std::string& persistentID);

    DLDiscoveryHub& hub_;
    const std::shared_ptr<DLDeviceDiscovery> discovery_;
    mutable std::mutex lock_;
    // In arrival order; one entry per persistent ID.
    std::vector<std::pair<std::string, std::shared_ptr<DeckLinkCaptureDevice>>> wrapped_;
    bool started_ = false;
    Connection arrivals_;
    Connection removals_;
};

}  // namespace velmorant
