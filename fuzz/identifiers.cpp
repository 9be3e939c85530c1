// Identifiers in stored files: UUID texts and device identities.
#include "FuzzTarget.h"
#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/CaptureDeviceID.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto text = fuzz::text(data, size);
    if (auto uuid = Uuid::parse(text)) {
        fuzz::expect(text.size() == 36, "a UUID read from text that is not 36 characters");
        fuzz::expect(Uuid::parse(uuid->toString()) == uuid, "a UUID does not read back as written");
    }
    auto json = fuzz::json(data, size);
    if (!json) return 0;
    try {
        auto id = captureDeviceIDFromJson(*json);
        fuzz::expect(captureDeviceIDFromJson(toJson(id)) == id, "a device identity does not read back as written");
        id.description();
    } catch (const JsonDecodeError&) {
    }
    return 0;
}
