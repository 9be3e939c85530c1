// "index.json": the segment index of a session folder.
#include "FuzzTarget.h"
#include "recording/SegmentIndex.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = fuzz::json(data, size);
    if (!json) return 0;
    SegmentIndex index;
    try {
        index = segmentIndexFromJson(*json);
    } catch (const JsonDecodeError&) {
        return 0;
    }
    // What was read is written back and reads the same.
    fuzz::expect(segmentIndexFromJson(toJson(index)) == index, "index.json does not read back as written");
    // The frame queries answer on anything that decoded.
    auto oldest = index.oldestFrame();
    auto newest = index.newestFrame();
    if (oldest && newest) {
        index.segment(*oldest);
        index.segment(*newest);
        index.segmentsOverlapping(*oldest, *newest);
    }
    index.nextIndex();
    return 0;
}
