#include "app/InputFamilies.h"

#include <algorithm>
#include <cctype>

#include "capture/PlaceholderCaptureDevice.h"
#include "devices/aja/AJANTV2CaptureProvider.h"

namespace velmorant {

namespace {
constexpr const char* notInThisBuild = "Not available in this build";
}

DeckLinkCaptureProvider::DeckLinkCaptureProvider()
    : UnavailableCaptureProvider(CaptureManufacturer::blackmagic, "The DeckLink driver is not installed") {}

std::shared_ptr<CaptureDeviceProvider> AJACaptureProvider::make(std::shared_ptr<UvcDeviceEnumerator> enumerator,
                                                                MainExecutor& mainExecutor, AJADiscoveryHub& hub) {
    auto backend = hub.backend();
    auto usb = std::make_shared<UVCCaptureProvider>(CaptureManufacturer::aja, &UVCCaptureProvider::isAJA,
                                                    std::move(enumerator), mainExecutor,
                                                    [backend] { return backend->driverAvailable(); });
    return std::make_shared<AJACombinedProvider>(
        std::vector<std::shared_ptr<CaptureDeviceProvider>>{usb, AJANTV2CaptureProvider::create(hub)});
}

NDICaptureProvider::NDICaptureProvider()
    : UnavailableCaptureProvider(CaptureManufacturer::ndi, "The NDI runtime is not installed") {}

void NDICaptureProvider::beginDiscovery() {
    discoveryWanted_ = true;
    notifyDevicesDidChange();
}

std::shared_ptr<CaptureDevice> NetworkCaptureDevice(const std::string& url) {
    return std::make_shared<PlaceholderCaptureDevice>(CaptureDeviceID{CaptureManufacturer::network, url}, url,
                                                      notInThisBuild);
}

NetworkCaptureProvider::NetworkCaptureProvider(std::optional<std::string> url) : url_(std::move(url)) {
    if (url_) device_ = NetworkCaptureDevice(*url_);
}

std::vector<std::shared_ptr<CaptureDevice>> NetworkCaptureProvider::devices() const {
    std::lock_guard lock(mutex_);
    if (!device_) return {};
    return {device_};
}

std::shared_ptr<CaptureDevice> NetworkCaptureProvider::device() const {
    std::lock_guard lock(mutex_);
    return device_;
}

void NetworkCaptureProvider::setURL(std::optional<std::string> url) {
    std::shared_ptr<CaptureDevice> dropped;
    {
        std::lock_guard lock(mutex_);
        if (url == url_) return;
        url_ = std::move(url);
        dropped = std::exchange(device_, url_ ? NetworkCaptureDevice(*url_) : nullptr);
    }
    if (dropped) dropped->stop();
    notifyDevicesDidChange();
}

}  // namespace velmorant
