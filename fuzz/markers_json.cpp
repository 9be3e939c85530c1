// "markers.json": the markers of a session folder.
#include "FuzzTarget.h"
#include "replay/ReplayMarker.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = fuzz::json(data, size);
    if (!json) return 0;
    std::vector<ReplayMarker> markers;
    try {
        markers = replayMarkersFromJson(*json);
    } catch (const JsonDecodeError&) {
        return 0;
    }
    fuzz::expect(replayMarkersFromJson(toJson(markers)) == markers, "markers.json does not read back as written");
    for (const auto& marker : markers) std::hash<ReplayMarker>()(marker);
    return 0;
}
