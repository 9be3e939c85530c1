// A title's stored form.
#include "FuzzTarget.h"
#include "base/Json.h"
#include "program/TitleContent.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = fuzz::json(data, size);
    if (!json) return 0;
    TitleContent title;
    try {
        title = titleContentFromJson(*json);
    } catch (const JsonDecodeError&) {
        fuzz::expect(!json->is_object(), "a title object was refused");
        return 0;
    }
    fuzz::expect(titleContentFromJson(toJson(title)) == title, "title does not read back as written");
    title.summary();
    return 0;
}
