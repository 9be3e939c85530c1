#pragma once
// The text rules of SRT settings and stream IDs, in user-perceived characters (grapheme
// clusters) and with canonically equivalent spellings counted as equal.
#include <cstddef>
#include <string>
#include <string_view>

#include "ingest/srt/SRTBytes.h"

namespace velmorant::SRT {

/// How many user-perceived characters the UTF-8 text holds (invalid bytes count as U+FFFD).
size_t characterCount(std::string_view utf8);
/// The first `count` user-perceived characters of the text, as UTF-8.
std::string characterPrefix(std::string_view utf8, size_t count);
/// UTF-8 bytes as text; each invalid sequence becomes U+FFFD.
std::string decodeUTF8(ByteView bytes);
/// True when both texts have the same canonical composition (NFC), e.g. "é" and "e" + U+0301.
bool canonicallyEquivalent(std::string_view a, std::string_view b);
/// The text in lower case, by Unicode's locale-independent rules.
std::string lowercased(std::string_view utf8);

}  // namespace velmorant::SRT
