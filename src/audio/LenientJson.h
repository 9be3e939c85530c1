#pragma once
// Per-key lenient reading of stored mixer records: a key that is missing, null or of another
// type gives the field's default, and the other keys are still read. Only a value that is not
// an object at all fails (JsonDecodeError, through Json::requireObject), so the caller can fall
// back to a default record.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/Json.h"

namespace velmorant::LenientJson {

/// The member under `key`, or null when there is none.
inline const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

inline double number(const nlohmann::json& object, std::string_view key, double fallback) {
    const nlohmann::json* v = member(object, key);
    return v && v->is_number() ? v->get<double>() : fallback;
}

inline bool boolean(const nlohmann::json& object, std::string_view key, bool fallback) {
    const nlohmann::json* v = member(object, key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

inline std::optional<std::string> text(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* v = member(object, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

/// The value under `key` read with T's own from_json; `fallback` when the key is missing or
/// its value does not decode (an unknown raw text, a list holding one, a record that is not an
/// object).
template <class T>
T decoded(const nlohmann::json& object, std::string_view key, T fallback) {
    const nlohmann::json* v = member(object, key);
    if (!v) return fallback;
    try {
        return v->get<T>();
    } catch (const JsonDecodeError&) {
        return fallback;
    } catch (const nlohmann::json::exception&) {
        return fallback;
    }
}

/// Raised to `lo` first, then lowered to `hi` (so a range is applied the way it is stored).
inline double clamped(double value, double lo, double hi) { return std::min(std::max(value, lo), hi); }

}  // namespace velmorant::LenientJson
