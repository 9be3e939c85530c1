/*
 * Hashes a device description over the fields that equality compares, reusing the hash of the
 * identity.
 */
#include "capture/CaptureDeviceInfo.h"

#include "base/Hash.h"

size_t std::hash<velmorant::CaptureDeviceInfo>::operator()(const velmorant::CaptureDeviceInfo& info) const noexcept {
    size_t h = 0;
    velmorant::hashCombine(h, std::hash<velmorant::CaptureDeviceID>()(info.id));
    velmorant::hashCombine(h, std::hash<std::string>()(info.name));
    velmorant::hashCombine(h, std::hash<std::string>()(info.modelName));
    velmorant::hashCombine(h, std::hash<std::string>()(info.busName));
    // Connections are mixed in list order. Equality of the lists depends on order too, so equal
    // descriptions feed the same sequence.
    for (auto connection : info.inputs)
        velmorant::hashCombine(h, std::hash<std::string_view>()(velmorant::toString(connection)));
    velmorant::hashCombine(h, std::hash<int64_t>()(info.maxAudioChannels));
    velmorant::hashCombine(h, std::hash<bool>()(info.supportsFormatDetection));
    return h;
}
