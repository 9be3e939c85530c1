#include "app/InputFamilies.h"

#include <algorithm>
#include <cctype>

#include "capture/PlaceholderCaptureDevice.h"

namespace velmorant {

namespace {
constexpr const char* notInThisBuild = "Not available in this build";
}

DeckLinkCaptureProvider::DeckLinkCaptureProvider()
    : UnavailableCaptureProvider(CaptureManufacturer::blackmagic, "The DeckLink driver is not installed") {}

std::shared_ptr<CaptureDeviceProvider> AJACaptureProvider::make() {
    return std::make_shared<UnavailableCaptureProvider>(CaptureManufacturer::aja, "The AJA driver is not installed");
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

SRTInputProvider::SRTInputProvider(const std::vector<SRTInputSetting>& inputs) {
    for (const auto& input : inputs)
        devices_.push_back(std::make_shared<PlaceholderCaptureDevice>(
            CaptureDeviceID{CaptureManufacturer::srt, input.id.toString()}, input.name, notInThisBuild));
}

void SRTInputProvider::setSecretLookup(SecretLookup lookup) {
    std::lock_guard lock(secretLock_);
    secretLookup_ = std::move(lookup);
}

std::optional<std::string> SRTInputProvider::secret(const SRTInputSetting& input) const {
    SecretLookup lookup;
    {
        std::lock_guard lock(secretLock_);
        lookup = secretLookup_;
    }
    // Asked outside the lock: the secret store may take its time.
    return lookup ? lookup(input) : std::optional<std::string>("");
}

}  // namespace velmorant
