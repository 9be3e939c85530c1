/*
 * Reads single fields from a JSON object under one set of rules. Every reader passes through
 * present, which makes an absent key and an explicit null the same empty result. The readers of
 * UUIDs, URLs, dates and bytes take the text from optionalString and then parse it, and the
 * required ones wrap an optional one.
 */
#include "media/MediaJson.h"

#include <cmath>

#include <fmt/format.h>

#include "base/Base64.h"
#include "base/FileUrl.h"

namespace velmorant::MediaJson {

// Gives messages such as "width": expected an integer. It never returns, so callers may
// dereference a value right after their check.
void fail(std::string_view key, std::string_view problem) {
    throw JsonDecodeError(fmt::format("\"{}\": {}", key, problem));
}

const nlohmann::json* present(const nlohmann::json& object, std::string_view key) {
    // Needed first: find on a value that is not an object returns end(), which would pass for an
    // absent key.
    Json::requireObject(object, key);
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    // Points into object, so it is valid only while object lives and is not changed.
    return &*it;
}

std::optional<double> optionalDouble(const nlohmann::json& object, std::string_view key) {
    const auto* v = present(object, key);
    if (!v) return std::nullopt;
    // Integers count as numbers too, so 5 is read as 5.0.
    if (!v->is_number()) fail(key, "expected a number");
    return v->get<double>();
}

std::optional<int64_t> optionalInt64(const nlohmann::json& object, std::string_view key) {
    const auto* v = present(object, key);
    if (!v) return std::nullopt;
    if (v->is_number_float()) {
        // A whole number written with a fraction ("1920.0") is the same JSON number; only a
        // fractional value is not an integer.
        const double d = v->get<double>();
        constexpr double limit = 9223372036854775808.0;  // 2^63
        // The upper bound is strict because 2^63 is a double but does not fit int64_t, while -2^63
        // does. The range is tested before the cast, which is undefined outside it. 1920.0 gives
        // 1920 and 1920.5 fails.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -limit && d < limit) return int64_t(d);
        fail(key, "expected an integer");
    }
    return Json::asInt64(*v, key);
}

std::optional<bool> optionalBool(const nlohmann::json& object, std::string_view key) {
    const auto* v = present(object, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) fail(key, "expected a boolean");
    return v->get<bool>();
}

std::optional<std::string> optionalString(const nlohmann::json& object, std::string_view key) {
    const auto* v = present(object, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(key, "expected a string");
    return v->get<std::string>();
}

std::optional<Uuid> optionalUuid(const nlohmann::json& object, std::string_view key) {
    auto text = optionalString(object, key);
    if (!text) return std::nullopt;
    auto uuid = Uuid::parse(*text);
    // Malformed text is an error and is not treated as an absent key.
    if (!uuid) fail(key, "malformed UUID");
    return uuid;
}

std::optional<std::filesystem::path> optionalFileUrl(const nlohmann::json& object, std::string_view key) {
    auto text = optionalString(object, key);
    if (!text) return std::nullopt;
    auto path = FileUrl::toPath(*text);
    if (!path) fail(key, "expected a file URL");
    return path;
}

std::optional<Date> optionalDate(const nlohmann::json& object, std::string_view key) {
    auto text = optionalString(object, key);
    if (!text) return std::nullopt;
    auto date = Json::parseDate(*text);
    if (!date) fail(key, "expected an ISO-8601 date such as 2025-03-01T18:30:05Z");
    return date;
}

std::optional<std::vector<uint8_t>> optionalBytes(const nlohmann::json& object, std::string_view key) {
    auto text = optionalString(object, key);
    if (!text) return std::nullopt;
    auto bytes = Base64::decode(*text);
    if (!bytes) fail(key, "expected Base64 data");
    return bytes;
}

std::string requiredString(const nlohmann::json& object, std::string_view key) {
    auto value = optionalString(object, key);
    // An empty string is a value and is returned; only absent or null fails.
    if (!value) fail(key, "missing key");
    return *value;
}

std::filesystem::path requiredFileUrl(const nlohmann::json& object, std::string_view key) {
    auto value = optionalFileUrl(object, key);
    if (!value) fail(key, "missing key");
    return *value;
}

}  // namespace velmorant::MediaJson
