#include "format/HexColor.h"

#include <cstdint>
#include <utility>

namespace velmorant {

namespace {

/// Unicode's white space and line breaks.
bool isSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

/// The code point that starts `text` and its length in bytes; none for a malformed sequence.
std::optional<std::pair<char32_t, size_t>> firstCodePoint(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length;
    char32_t c;
    if (lead < 0x80) return std::pair{char32_t(lead), size_t(1)};
    if ((lead & 0xE0) == 0xC0) length = 2, c = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0) length = 3, c = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0) length = 4, c = lead & 0x07;
    else return std::nullopt;
    if (text.size() < length) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        c = c << 6 | (byte(i) & 0x3F);
    }
    return std::pair{c, length};
}

/// The length in bytes of the code point that ends `text`; 0 when it is not white space.
size_t trailingSpace(std::string_view text) {
    size_t start = text.size() - 1;
    // Back over continuation bytes to the lead byte (at most three).
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const auto point = firstCodePoint(text.substr(start));
    if (!point || start + point->second != text.size() || !isSpace(point->first)) return 0;
    return point->second;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty()) {
        const auto point = firstCodePoint(text);
        if (!point || !isSpace(point->first)) break;
        text.remove_prefix(point->second);
    }
    while (!text.empty()) {
        const size_t length = trailingSpace(text);
        if (length == 0) break;
        text.remove_suffix(length);
    }
    return text;
}

}  // namespace

std::optional<Rgba> rgbaFromHex(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // Every accepted character is an ASCII hex digit, so a byte count of 6 or 8 that holds
    // anything else is refused below as well.
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    uint32_t value = 0;
    for (const char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
        else return std::nullopt;
        value = value << 4 | digit;
    }
    const auto channel = [&](int shift) { return double(value >> shift & 0xFF) / 255.0; };
    if (text.size() == 6) return Rgba{channel(16), channel(8), channel(0), 1};
    return Rgba{channel(24), channel(16), channel(8), channel(0)};
}

}  // namespace velmorant
