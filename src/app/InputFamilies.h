#pragma once
// The providers of the input families whose bridges are not part of this build yet (DeckLink,
// AJA, NDI, SRT inputs), with the interfaces the model builds and drives them through. Each
// reports its family as not available here and offers no device that can capture, except where
// the model itself decides the list: the SRT provider holds one device per stored SRT input,
// placeholders that refuse to start. The device bridges replace these classes. The providers of
// USB cameras and of the network source are the real ones.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/CaptureDeviceProvider.h"
#include "devices/uvc/UVCCaptureProvider.h"
#include "ingest/network/NetworkCaptureProvider.h"
#include "ingest/srt/SRTInputSetting.h"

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
/// The provider of the AJA family (cards and AJA USB devices).
std::shared_ptr<CaptureDeviceProvider> make();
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

class SRTInputProvider final : public CaptureDeviceProvider {
public:
    /// One input device per stored setting.
    explicit SRTInputProvider(const std::vector<SRTInputSetting>& inputs);
    CaptureManufacturer manufacturer() const override { return CaptureManufacturer::srt; }
    ProviderAvailability availability() const override { return ProviderAvailability::available(); }
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override { return devices_; }
    void startMonitoring() override {}

private:
    std::vector<std::shared_ptr<CaptureDevice>> devices_;
};

}  // namespace velmorant
