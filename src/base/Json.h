#pragma once
// Strict JSON decoding and safe writing on nlohmann-json.
//
// Decoding: a missing required key, a value of the wrong type (a float is not an integer),
// or an integer outside the field's range is a JsonDecodeError naming the key.
// Writing: pretty-printed (two spaces), keys as the json type orders them, and replaced
// atomically: "name.tmp" is written and fsynced, then renamed over "name".
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/Uuid.h"

namespace velmorant {

/// Wall-clock date (UTC), nanosecond precision in memory.
using Date = std::chrono::system_clock::time_point;

class JsonDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Json {

const nlohmann::json& required(const nlohmann::json& object, std::string_view key);
int64_t int64At(const nlohmann::json& object, std::string_view key);
int32_t int32At(const nlohmann::json& object, std::string_view key);
double doubleAt(const nlohmann::json& object, std::string_view key);
bool boolAt(const nlohmann::json& object, std::string_view key);
std::string stringAt(const nlohmann::json& object, std::string_view key);
Uuid uuidAt(const nlohmann::json& object, std::string_view key);
Date dateAt(const nlohmann::json& object, std::string_view key);
/// Absent key or null → nullopt; otherwise the value must have the right type.
std::optional<int64_t> optionalInt64At(const nlohmann::json& object, std::string_view key);
std::optional<std::string> optionalStringAt(const nlohmann::json& object, std::string_view key);

int64_t asInt64(const nlohmann::json& value, std::string_view what);
int32_t asInt32(const nlohmann::json& value, std::string_view what);
void requireObject(const nlohmann::json& value, std::string_view what);

/// "2025-03-01T18:30:05Z": UTC, whole seconds (fractions are dropped, toward the past).
std::string formatDate(Date date);
/// "2025-03-04T12:34:56.789Z": UTC with milliseconds (truncated).
std::string formatDateMillis(Date date);
/// Reads "YYYY-MM-DDTHH:MM:SSZ" only (no fraction, zone "Z"); absent otherwise, and absent for
/// a date `Date` cannot hold (64-bit nanoseconds: 1677-09-21T00:12:44Z … 2262-04-11T23:47:16Z).
std::optional<Date> parseDate(std::string_view text);
/// The calendar text of `parseDate` as seconds since 1970, for any four-digit year; absent when
/// the text is malformed.
std::optional<std::chrono::sys_seconds> parseDateSeconds(std::string_view text);
/// The decoding error's text for a well-formed date that `dateFromSeconds` refuses.
extern const char* const dateOutOfRange;
/// `whole` plus `fraction` (0 ≤ fraction < 1 s) as a Date; absent when Date cannot hold it
/// (from 1677-09-21T00:12:44Z, its first whole second, to 2262-04-11T23:47:16.854775807Z).
std::optional<Date> dateFromSeconds(std::chrono::sys_seconds whole, std::chrono::nanoseconds fraction = {});
/// Whole seconds of `date` (toward the past), as a date round-tripped through a file has.
Date truncatedToSeconds(Date date);

/// Pretty-printed text with a trailing newline.
std::string pretty(const nlohmann::json& value);
/// The whole file; throws JsonDecodeError "name cannot be read: reason" when it cannot be read
/// (missing, a folder, not a regular file, no permission, or larger than `maxBytes` when given).
std::string readText(const std::filesystem::path& path, std::optional<uint64_t> maxBytes = std::nullopt);
/// Reads and parses a whole file; throws JsonDecodeError for unreadable ("name cannot be read:
/// reason") or malformed ("name is not valid JSON: reason") files.
nlohmann::json readFile(const std::filesystem::path& path, std::optional<uint64_t> maxBytes = std::nullopt);

}  // namespace Json

/// Writes `bytes` to `path` through "path.tmp", fsync and rename, then fsyncs the folder.
/// On failure the old file is untouched, the temporary is removed, and a
/// std::filesystem::filesystem_error is thrown.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);
inline void writeJsonAtomically(const std::filesystem::path& path, const nlohmann::json& value) {
    writeFileAtomically(path, Json::pretty(value));
}

}  // namespace velmorant
