#pragma once
// The device family of the network source: at most one device, the one of the configured URL.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureDeviceProvider.h"
#include "ingest/network/NetworkCaptureDevice.h"

namespace velmorant {

class NetworkCaptureProvider final : public CaptureDeviceProvider {
public:
    /// A device for `url` when given. Devices are made with `environment`; a missing YouTube
    /// resolver or video download uses the yt-dlp tool found on this computer.
    explicit NetworkCaptureProvider(std::optional<std::string> url = std::nullopt,
                                    NetworkCaptureEnvironment environment = {});
    CaptureManufacturer manufacturer() const override { return CaptureManufacturer::network; }
    ProviderAvailability availability() const override { return ProviderAvailability::available(); }
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override;
    /// The device list changes only through `setURL`.
    void startMonitoring() override {}

    /// The one device, or none.
    std::shared_ptr<NetworkCaptureDevice> device() const;
    /// When `url` differs from the current device's: stops that device, makes one for `url`
    /// (none for none) and tells that the devices changed. The same URL changes nothing.
    void setURL(std::optional<std::string> url);

private:
    NetworkCaptureEnvironment environment_;
    mutable std::mutex mutex_;
    std::shared_ptr<NetworkCaptureDevice> device_;
};

}  // namespace velmorant
