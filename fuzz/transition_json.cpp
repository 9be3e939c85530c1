// A transition's stored form.
#include "FuzzTarget.h"
#include "program/ProgramDecodingError.h"
#include "program/TransitionStyle.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = fuzz::json(data, size);
    if (!json) return 0;
    TransitionStyle style;
    try {
        style = transitionStyleFromJson(*json);
    } catch (const JsonDecodeError&) {
        return 0;
    }
    // NaN seconds never compare equal; everything else reads back as written.
    if (!style.isTimed() || style.seconds == style.seconds)
        fuzz::expect(transitionStyleFromJson(toJson(style)) == style, "transition does not read back as written");
    style.logWord();
    return 0;
}
