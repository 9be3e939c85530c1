#pragma once
// The providers of the input families whose bridges are not part of this build yet (DeckLink,
// NDI), with the interfaces the model builds and drives them through. Each reports its family as
// not available here and offers no device that can capture. The device bridges replace these
// classes. USB cameras, AJA cards, SRT inputs and the network source have their real families.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/CaptureDeviceProvider.h"
#include "devices/aja/AJADiscoveryHub.h"
#include "devices/uvc/UVCCaptureProvider.h"
#include "ingest/SRTInputProvider.h"
#include "ingest/network/NetworkCaptureProvider.h"

namespace velmorant {

/// A family with no devices on this machine: its availability names why.
class UnavailableCaptureProvider : public CaptureDeviceProvider {
public:
    UnavailableCaptureProvider(CaptureManufacturer manufacturer, std::string reason)
        : manufacturer_(manufacturer), reason_(std::move(reason)) {}
    CaptureManufacturer manufacturer() const override { return manufacturer_; }
    ProviderAvailability availability() const override { return ProviderAvailability::unavailable(reason_); }
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override { return {}; }
    void startMonitoring() override {}

private:
    CaptureManufacturer manufacturer_;
    std::string reason_;
};

class DeckLinkCaptureProvider final : public UnavailableCaptureProvider {
public:
    DeckLinkCaptureProvider();
};

namespace AJACaptureProvider {
/// The provider of the AJA family: AJA's USB units (cameras `enumerator` finds), then the
/// inputs of AJA cards found by `hub`.
std::shared_ptr<CaptureDeviceProvider> make(std::shared_ptr<UvcDeviceEnumerator> enumerator,
                                            MainExecutor& mainExecutor,
                                            AJADiscoveryHub& hub = AJADiscoveryHub::shared());
}  // namespace AJACaptureProvider

class NDICaptureProvider final : public UnavailableCaptureProvider {
public:
    NDICaptureProvider();
    /// Marks discovery as wanted; it begins once monitoring runs. Safe before monitoring.
    void beginDiscovery();
    bool isDiscoveryWanted() const { return discoveryWanted_; }

private:
    std::atomic<bool> discoveryWanted_{false};
};


}  // namespace velmorant
