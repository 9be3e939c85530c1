#pragma once
// UTF-8 text from bytes that may not be UTF-8.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmorant {

/// The bytes as UTF-8 text: valid sequences kept, each maximal invalid part replaced by U+FFFD
/// (as the Unicode standard recommends). Valid input comes back unchanged.
std::string decodeUTF8(std::string_view bytes);
inline std::string decodeUTF8(std::span<const uint8_t> bytes) {
    return decodeUTF8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

/// True when every byte belongs to a valid UTF-8 sequence.
bool isValidUTF8(std::string_view text);
/// Length in bytes of the valid UTF-8 sequence starting at `text[at]`, or 0 when none starts there.
size_t validUTF8SequenceLength(std::string_view text, size_t at);

}  // namespace velmorant

namespace velmorant {

/// The length of the longest prefix of `text` of at most `limit` bytes that does not end inside
/// a valid UTF-8 sequence (bytes that are not UTF-8 count one by one).
size_t utf8PrefixLength(std::string_view text, size_t limit);

}  // namespace velmorant
