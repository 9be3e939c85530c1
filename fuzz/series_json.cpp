// "series.json": the recording series of a session folder.
#include "FuzzTarget.h"
#include "capture/RecordingSeries.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = fuzz::json(data, size);
    if (!json) return 0;
    RecordingSeries series;
    try {
        series = recordingSeriesFromJson(*json);
    } catch (const JsonDecodeError&) {
        return 0;
    }
    fuzz::expect(recordingSeriesFromJson(nlohmann::json(toJson(series))) == series,
                 "series.json does not read back as written");
    series.format.description();
    series.format.id();
    return 0;
}
