#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding), as stored bytes are written in JSON files.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::Base64 {

std::string encode(std::span<const uint8_t> bytes);
/// Absent for text that is not padded Base64 (wrong characters, length or padding).
std::optional<std::vector<uint8_t>> decode(std::string_view text);

}  // namespace velmorant::Base64
