#include <gtest/gtest.h>

#include "base/Utf8.h"

using namespace velmorant;

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA5"},
        {"a\xFF" "b", "a" + r + "b"},
        {"\xC3", r},                                   // cut short at the end
        {"\xE2\x82" "x", r + "x"},                     // one replacement for the maximal part
        {"\xC0\xAF", r + r},                           // overlong forms
        {"\xED\xA0\x80", r + r + r},                   // surrogates
        {"\xF4\x90\x80\x80", r + r + r + r},           // above U+10FFFF
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(decodeUTF8(in), out);
}

TEST(Utf8, PrefixesNeverEndInsideACharacter) {
    struct Case {
        std::string text;
        size_t limit;
        size_t length;
    };
    const Case cases[] = {
        {"abc", 5, 3},                   // shorter than the limit: whole
        {"abc", 2, 2},
        {"a\xC3\xA9z", 2, 1},            // "é" would be cut after its first byte
        {"a\xC3\xA9z", 3, 3},
        {"\xE2\x82\xAC\xE2\x82\xAC", 4, 3},  // "€€"
        {"\xF0\x9F\x8E\xA5x", 3, 0},     // a 4-byte character does not fit at all
        {"a\xFF\xFE" "b", 3, 3},         // bytes that are not UTF-8 count one by one
    };
    for (const auto& c : cases) EXPECT_EQ(utf8PrefixLength(c.text, c.limit), c.length) << c.text << " " << c.limit;
}
