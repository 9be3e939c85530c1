/*
 * Checks that colorFromHex reads six or eight hexadecimal digits into red, green, blue and alpha,
 * and gives no colour for text of another shape.
 */
#include <gtest/gtest.h>

#include "ui/kit/model/ColorHex.h"

namespace velmorant {
namespace {

TEST(ColorHex, readsSixAndEightDigitsWithOrWithoutHashAndSpace) {
    struct Case {
        const char* text;
        int r, g, b, a;
    };
    // Six digits leave alpha at 255; with eight the last pair is alpha, so #11223344 ends in 0x44.
    for (const Case& c : {Case{"#FF8000", 255, 128, 0, 255}, Case{"ff8000", 255, 128, 0, 255},
                          Case{"  #0a0B0c\n", 10, 11, 12, 255}, Case{"#11223344", 0x11, 0x22, 0x33, 0x44},
                          Case{"000000", 0, 0, 0, 255}}) {
        const auto color = colorFromHex(c.text);
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(color->red(), c.r) << c.text;
        EXPECT_EQ(color->green(), c.g) << c.text;
        EXPECT_EQ(color->blue(), c.b) << c.text;
        EXPECT_EQ(color->alpha(), c.a) << c.text;
    }
}

TEST(ColorHex, refusesTextItCannotRead) {
    // Seven or nine digits are refused, not cut or padded, and a space after the hash is not
    // trimmed.
    for (const char* text : {"", "#", "#FFF", "#FF800", "#FF80000", "#FF8000000", "#GG8000", "##FF8000", "# FF8000",
                             "yellow", "0xFF8000"})
        EXPECT_FALSE(colorFromHex(text)) << "'" << text << "'";
}

}  // namespace
}  // namespace velmorant
