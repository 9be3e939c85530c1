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

SRTInputProvider::SRTInputProvider(const std::vector<SRTInputSetting>& inputs) {
    for (const auto& input : inputs)
        devices_.push_back(std::make_shared<PlaceholderCaptureDevice>(
            CaptureDeviceID{CaptureManufacturer::srt, input.id.toString()}, input.name, notInThisBuild));
}

}  // namespace velmorant
