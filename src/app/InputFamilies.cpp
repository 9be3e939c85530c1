#include "app/InputFamilies.h"

#include "devices/aja/AJANTV2CaptureProvider.h"

namespace velmorant {

std::shared_ptr<CaptureDeviceProvider> AJACaptureProvider::make(std::shared_ptr<UvcDeviceEnumerator> enumerator,
                                                                MainExecutor& mainExecutor, AJADiscoveryHub& hub) {
    auto backend = hub.backend();
    auto usb = std::make_shared<UVCCaptureProvider>(CaptureManufacturer::aja, &UVCCaptureProvider::isAJA,
                                                    std::move(enumerator), mainExecutor,
                                                    [backend] { return backend->driverAvailable(); });
    return std::make_shared<AJACombinedProvider>(
        std::vector<std::shared_ptr<CaptureDeviceProvider>>{usb, AJANTV2CaptureProvider::create(hub)});
}

}  // namespace velmorant
