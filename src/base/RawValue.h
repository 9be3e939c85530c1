#pragma once
// Enumerations stored by their raw value texts: each has `toString(Enum)` giving the exact
// text and an array listing all its cases.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/Json.h"

namespace velmorant {

/// The case of `cases` whose raw value (`toString`) is exactly `text` (case-sensitive).
template <class Enum, size_t N>
std::optional<Enum> fromRawValue(const std::array<Enum, N>& cases, std::string_view text) {
    for (Enum c : cases)
        if (toString(c) == text) return c;
    return std::nullopt;
}

/// The case whose raw value the JSON text is; JsonDecodeError naming `what` for anything else.
template <class Enum, size_t N>
Enum rawValueFromJson(const nlohmann::json& json, const std::array<Enum, N>& cases, std::string_view what) {
    if (!json.is_string()) throw JsonDecodeError(std::string(what) + ": expected a text");
    if (auto c = fromRawValue(cases, json.get_ref<const std::string&>())) return *c;
    throw JsonDecodeError(std::string(what) + ": unknown value \"" + json.get<std::string>() + "\"");
}

}  // namespace velmorant
