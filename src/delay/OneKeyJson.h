#pragma once
// The stored form of an enumeration with payloads: an object with exactly one key, the case
// name, whose value is an object holding the payload's fields ({"media": {"assetID": "…"}}).
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace velmorant::OneKeyJson {

/// The text of the error raised when an object does not name exactly one case.
inline constexpr const char* invalidKeyCountMessage = "Invalid number of keys found, expected one.";

/// Finds the one case key of `value` among `caseNames` and returns its position in
/// `caseNames` with its payload object. Keys that name no case are ignored. Throws
/// JsonDecodeError when `value` is not an object, when it holds no case key or more than one
/// (with `invalidKeyCountMessage`), or when the payload is not an object.
std::pair<size_t, const nlohmann::json&> decodeCase(const nlohmann::json& value, std::string_view what,
                                                    std::initializer_list<std::string_view> caseNames);

/// {"<caseName>": payload}
inline nlohmann::json encodeCase(std::string_view caseName, nlohmann::json payload = nlohmann::json::object()) {
    nlohmann::json j = nlohmann::json::object();
    j[std::string(caseName)] = std::move(payload);
    return j;
}

}  // namespace velmorant::OneKeyJson
