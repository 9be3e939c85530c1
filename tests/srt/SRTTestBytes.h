/*
 * Builds byte vectors for tests, skipping spaces in hex text so that a fixture can be grouped by
 * field.
 */
#pragma once
// Byte fixtures for the SRT tests: hex text and big-endian words.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "ingest/srt/SRTBytes.h"

namespace velmorant::SRT::test {

inline Bytes hex(std::string_view text) {
    Bytes out;
    // Setting bit 0x20 lowers a letter, so 'F' and 'f' both give 15. Input must be hex digits and
    // spaces only.
    auto nibble = [](char c) { return uint8_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
    int high = -1;
    for (char c : text) {
        if (c == ' ') continue;
        if (high < 0) {
            high = nibble(c);
        } else {
            out.push_back(uint8_t(high << 4 | nibble(c)));
            high = -1;
        }
    }
    return out;
}

inline Bytes words(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values) appendBE(out, v);
    return out;
}

}  // namespace velmorant::SRT::test
