#pragma once
// How a stored value is read back into a setting of each kind. Each reader looks at what one
// key holds; absent means that the key's load default is used.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace velmorant::SettingsReaders {

/// A boolean, or a number equal to 0 or 1, is that value; a string is true when its lower-case
/// form is "1", "true" or "yes" and false otherwise; anything else is absent.
std::optional<bool> flag(const std::optional<nlohmann::json>& stored);
/// A number as a double; a string parsed whole as a decimal number in the C locale ("nan" and
/// "inf" included); anything else is absent.
std::optional<double> number(const std::optional<nlohmann::json>& stored);
/// A number without fraction that fits 64 bits; a string of decimal digits with an optional
/// sign that fits 64 bits; anything else is absent.
std::optional<int64_t> integer(const std::optional<nlohmann::json>& stored);
/// A string, or a number as its decimal text; anything else is absent.
std::optional<std::string> text(const std::optional<nlohmann::json>& stored);

}  // namespace velmorant::SettingsReaders
