/*
 * Picks the single known case out of a JSON object and hands back its position and payload.
 */
#include "delay/OneKeyJson.h"

#include <fmt/format.h>

#include "base/Json.h"

namespace velmorant::OneKeyJson {

// The payload is a reference into `value`, not a copy, so `value` must outlive the result.
std::pair<size_t, const nlohmann::json&> decodeCase(const nlohmann::json& value, std::string_view what,
                                                    std::initializer_list<std::string_view> caseNames) {
    Json::requireObject(value, what);
    const nlohmann::json* payload = nullptr;
    size_t found = 0, count = 0;
    size_t index = 0;
    for (auto name : caseNames) {
        auto it = value.find(name);
        if (it != value.end()) {
            found = index;
            payload = &*it;
            ++count;
        }
        ++index;
    }
    // The search runs through all names to catch a second match: {"keep": {}, "cut": {}} counts 2
    // and is refused. Past this check `payload` cannot be null.
    if (count != 1) throw JsonDecodeError(invalidKeyCountMessage);
    if (!payload->is_object())
        throw JsonDecodeError(fmt::format("\"{}\": expected an object for the case \"{}\"", what,
                                          *(caseNames.begin() + found)));
    return {found, *payload};
}

}  // namespace velmorant::OneKeyJson
