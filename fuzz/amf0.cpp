// AMF0 values as an RTMP server sends them in its command answers and status messages.
#include "FuzzTarget.h"
#include "streaming/AMF0.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<AMF0Value> values = AMF0::decode(ByteView(data, size));
    for (const AMF0Value& value : values) {
        value.description();
        (void)value[""];
    }
    // What was read writes out and reads back as the same bytes.
    const Bytes written = AMF0::encode(values);
    const std::vector<AMF0Value> again = AMF0::decode(written);
    fuzz::expect(again.size() == values.size(), "decoded values do not read back as many");
    fuzz::expect(AMF0::encode(again) == written, "decoded values do not write back the same");
    return 0;
}
