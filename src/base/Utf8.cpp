#include "base/Utf8.h"

namespace velmorant {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

/// How many bytes of a sequence starting at `at` are a valid prefix (at least 1, so that an
/// invalid lead byte is replaced on its own), and whether the sequence is complete.
size_t maximalPart(std::string_view text, size_t at, bool& complete) {
    const auto lead = static_cast<unsigned char>(text[at]);
    complete = false;
    size_t need = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead < 0x80) {
        complete = true;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) low = 0xA0;        // no overlong forms
        if (lead == 0xED) high = 0x9F;       // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) low = 0x90;        // no overlong forms
        if (lead == 0xF4) high = 0x8F;       // nothing above U+10FFFF
    } else {
        return 1;
    }
    size_t i = 1;
    for (; i <= need; ++i) {
        if (at + i >= text.size()) return i;
        const auto c = static_cast<unsigned char>(text[at + i]);
        if (i == 1 ? (c < low || c > high) : !isContinuation(c)) return i;
    }
    complete = true;
    return i;
}

}  // namespace

size_t validUTF8SequenceLength(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    bool complete = false;
    const size_t n = maximalPart(text, at, complete);
    return complete ? n : 0;
}

std::string decodeUTF8(std::string_view bytes) {
    size_t i = 0;
    // Fast path: plain ASCII and valid text come back as they are.
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        bool complete = false;
        const size_t n = maximalPart(bytes, i, complete);
        if (!complete) break;
        i += n;
    }
    if (i == bytes.size()) return std::string(bytes);

    std::string out;
    out.reserve(bytes.size() + 8);
    out.append(bytes.substr(0, i));
    while (i < bytes.size()) {
        bool complete = false;
        const size_t n = maximalPart(bytes, i, complete);
        if (complete) out.append(bytes.substr(i, n));
        else out.append("\xEF\xBF\xBD");
        i += n;
    }
    return out;
}

bool isValidUTF8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t n = validUTF8SequenceLength(text, at);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

}  // namespace velmorant

namespace velmorant {

size_t utf8PrefixLength(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text.size();
    size_t at = 0;
    while (at < limit) {
        size_t n = validUTF8SequenceLength(text, at);
        if (n == 0) n = 1;
        if (at + n > limit) break;
        at += n;
    }
    return at;
}

}  // namespace velmorant
