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
