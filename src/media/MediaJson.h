#pragma once
// Field readers shared by the media records: a key that is absent or null takes its default,
// a present value of the wrong type is a JsonDecodeError naming the key.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "base/Uuid.h"

namespace velmorant::MediaJson {

/// The value under `key`, or null when the key is absent or holds null.
const nlohmann::json* present(const nlohmann::json& object, std::string_view key);

std::optional<double> optionalDouble(const nlohmann::json& object, std::string_view key);
std::optional<int64_t> optionalInt64(const nlohmann::json& object, std::string_view key);
std::optional<bool> optionalBool(const nlohmann::json& object, std::string_view key);
std::optional<std::string> optionalString(const nlohmann::json& object, std::string_view key);
std::optional<Uuid> optionalUuid(const nlohmann::json& object, std::string_view key);
/// A "file://" URL's path; a URL of another kind or a malformed one fails.
std::optional<std::filesystem::path> optionalFileUrl(const nlohmann::json& object, std::string_view key);
/// ISO-8601 whole seconds with "Z"; a fraction of a second fails.
std::optional<Date> optionalDate(const nlohmann::json& object, std::string_view key);
std::optional<std::vector<uint8_t>> optionalBytes(const nlohmann::json& object, std::string_view key);

/// As the optional readers, but absent or null is an error too.
std::string requiredString(const nlohmann::json& object, std::string_view key);
std::filesystem::path requiredFileUrl(const nlohmann::json& object, std::string_view key);

[[noreturn]] void fail(std::string_view key, std::string_view problem);

}  // namespace velmorant::MediaJson
