#include <gtest/gtest.h>

#include <string>

#include "format/HexColor.h"

namespace velmorant {
namespace {

TEST(HexColor, readsSixAndEightDigitsAfterTrimmingAndOneHash) {
    struct Case {
        std::string text;
        Rgba expected;
    };
    const Case cases[] = {
        {"#FF3B30", {1, 59 / 255.0, 48 / 255.0, 1}},
        {"ff3b30", {1, 59 / 255.0, 48 / 255.0, 1}},
        {"  #00ff0080\n", {0, 1, 0, 128 / 255.0}},
        {"\t#000000\r\n", {0, 0, 0, 1}},
        // Unicode white space at the ends: a no-break space, an ideographic space, a line separator.
        {"\u00A0#FFFFFF\u3000", {1, 1, 1, 1}},
        {"\u2028aAbBcCdD\u2028", {0xAA / 255.0, 0xBB / 255.0, 0xCC / 255.0, 0xDD / 255.0}},
    };
    for (const Case& c : cases) {
        const auto colour = rgbaFromHex(c.text);
        ASSERT_TRUE(colour) << c.text;
        EXPECT_DOUBLE_EQ(colour->red, c.expected.red) << c.text;
        EXPECT_DOUBLE_EQ(colour->green, c.expected.green) << c.text;
        EXPECT_DOUBLE_EQ(colour->blue, c.expected.blue) << c.text;
        EXPECT_DOUBLE_EQ(colour->alpha, c.expected.alpha) << c.text;
    }
}

TEST(HexColor, refusesEveryOtherText) {
    const std::string refused[] = {
        "#", "", "0", "#FFF", "##FF3B30", "FF 3B 30", "#GG0000", "+FF3B3", "0xFF3B30", "-FF3B3", "#FF3B30 0",
        "#FF3B3", "#FF3B300", "#FF3B30001",
        // Non-ASCII digits and letters: six or eight characters, but more bytes, and not hex.
        "#ＦＦ3B30", "ÄÄÄÄÄÄ", "#FF3B3\u00A0",
        // A malformed UTF-8 sequence at either end.
        "\xC3#FF3B30", "#FF3B30\xE2\x80",
        std::string(100000, 'F'), std::string(100000, ' ') + "#FF3B30" + std::string(1, '\0'),
        std::string("#FF\0B30", 7),
    };
    for (const std::string& text : refused) EXPECT_FALSE(rgbaFromHex(text)) << text.substr(0, 40);
    // A long run of white space around a good colour is only trimmed.
    EXPECT_TRUE(rgbaFromHex(std::string(100000, ' ') + "#FF3B30" + std::string(100000, '\n')));
}

}  // namespace
}  // namespace velmorant
