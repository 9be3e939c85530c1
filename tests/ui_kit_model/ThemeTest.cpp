// The theme's inks and colour values, the chrome flag, the digits of the text fonts and the
// display titles of replay speeds, stream states and transitions, without widgets.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QFontInfo>
#include <QFontMetricsF>

#include "settings/DefaultsStore.h"
#include "ui/kit/model/DisplayTitles.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

// Inks are for text. In the light scheme they come from a table of their own; in the dark scheme
// they equal the static colours.
TEST(Theme, LightInksAreTheFixedValuesAndDarkInksTheStaticColours) {
    const std::vector<std::pair<Theme::Role, uint32_t>> light{
        {Theme::Role::onAir, 0xC00013},  {Theme::Role::destructive, 0xC00013}, {Theme::Role::caution, 0xAD2D00},
        {Theme::Role::program, 0x1C6E30}, {Theme::Role::delayed, 0x0040DD},    {Theme::Role::replay, 0x00646E},
        {Theme::Role::media, 0x8944AB}};
    for (const auto& [role, ink] : light) {
        EXPECT_EQ(Theme::inkColor(role, ColorScheme::light), hex24(ink)) << int(role);
        EXPECT_EQ(Theme::inkColor(role, ColorScheme::light).alpha(), 255);
        // color(role) without a scheme follows the current appearance, so this comparison needs
        // the appearance to be dark when the test runs.
        EXPECT_EQ(Theme::inkColor(role, ColorScheme::dark), Theme::color(role)) << int(role);
    }
    EXPECT_EQ(Theme::inkColor(Theme::Role::onAir, ColorScheme::dark), Theme::onAir());
    EXPECT_EQ(Theme::inkColor(Theme::Role::destructive, ColorScheme::dark), Theme::onAir());
    // The light ink of replay is its own value, not the standard teal.
    EXPECT_NE(Theme::inkColor(Theme::Role::replay, ColorScheme::light), Theme::replay());
    EXPECT_EQ(hex24(0xC00013), QColor(192, 0, 19));
}

// The appearance is shared by the whole process. The test starts from dark, switches to light and
// has to switch back before it ends.
TEST(Theme, StaticColoursFollowTheAppearanceAndAreDeeperInTheLightOne) {
    // Stops here if an earlier test left the light appearance set, since the comparisons below
    // would then fail for a misleading reason.
    ASSERT_EQ(Theme::appearance(), ColorScheme::dark) << "dark until a window applies another";
    const std::vector<std::pair<Theme::Role, uint32_t>> light{
        {Theme::Role::onAir, 0xFF3B30},   {Theme::Role::destructive, 0xFF3B30}, {Theme::Role::caution, 0xFF9500},
        {Theme::Role::program, 0x34C759}, {Theme::Role::delayed, 0x007AFF},     {Theme::Role::replay, 0x30B0C7},
        {Theme::Role::media, 0xAF52DE}};
    for (const auto& [role, value] : light) {
        SCOPED_TRACE(int(role));
        const QColor dark = Theme::color(role, ColorScheme::dark);
        EXPECT_EQ(Theme::color(role, ColorScheme::light), hex24(value));
        // QColor::lightness() is the mean of the largest and smallest channel. For caution, the
        // light static colour 0xFF9500 gives about 127 and the light ink 0xAD2D00 about 86.
        EXPECT_LT(Theme::color(role, ColorScheme::light).lightness(), dark.lightness());
        EXPECT_EQ(Theme::color(role), dark);
        // The light ink is darker still than the light static colour: text stays readable.
        EXPECT_LT(Theme::inkColor(role, ColorScheme::light).lightness(), Theme::color(role, ColorScheme::light).lightness());
    }
    // Kept before the switch, because marker() and recording() answer for the appearance at the
    // time of the call.
    const QColor darkMarker = Theme::marker(), darkRecording = Theme::recording();
    Theme::setAppearance(ColorScheme::light);
    // The checks up to the switch back are EXPECT and not ASSERT: an ASSERT that failed would
    // leave the test with the light appearance still set.
    for (const auto& [role, value] : light) EXPECT_EQ(Theme::color(role), hex24(value)) << int(role);
    EXPECT_EQ(Theme::caution(), hex24(0xFF9500));
    EXPECT_EQ(Theme::recording(), hex24(0xFF3B30));
    EXPECT_EQ(Theme::marker(), hex24(0xFFCC00));
    EXPECT_LT(Theme::marker().lightness(), darkMarker.lightness());
    EXPECT_NE(Theme::recording(), darkRecording);
    // The inks keep their own rule whatever the application shows.
    EXPECT_EQ(Theme::inkColor(Theme::Role::onAir, ColorScheme::dark), hex24(0xFF453A));
    // Puts the shared appearance back; tests that run later in this process compare with the dark
    // colours.
    Theme::setAppearance(ColorScheme::dark);
    EXPECT_EQ(Theme::onAir(), hex24(0xFF453A));
}

TEST(Theme, Hex24IgnoresTheBitsAbove23) {
    // The top byte is dropped and not read as alpha: 0xFF123456 gives the same colour as 0x123456,
    // and 0x01000000 gives black.
    EXPECT_EQ(hex24(0xFF123456), hex24(0x123456));
    EXPECT_EQ(hex24(0x01000000), hex24(0));
    EXPECT_EQ(hex24(0x123456), QColor(0x12, 0x34, 0x56));
}

TEST(Theme, ChromeFlagIsReadOnceFromTheDefaults) {
    // A store in memory keeps the test away from settings saved on the machine.
    auto store = std::make_shared<InMemoryDefaultsStore>();
    store->set("VelmorantMacOS15Chrome", true);
    Theme::setDefaultsForChrome(store);
    EXPECT_TRUE(Theme::forceMacOS15Chrome());
    // The first answer is kept, so changing the stored value now must not change the chrome
    // halfway through a run. The kept answer also outlives this test within the process.
    store->set("VelmorantMacOS15Chrome", false);
    EXPECT_TRUE(Theme::forceMacOS15Chrome());  // until the next launch
}

// With digits of equal width, a running clock or counter doesn't shift sideways as its numbers
// change.
TEST(Fonts, DigitsOfChangingNumbersHaveOneWidth) {
    for (QFont::Weight weight : {QFont::Normal, QFont::DemiBold, QFont::Bold}) {
        const QFontMetricsF metrics(Fonts::text(12, weight));
        // QFontInfo names the font that Qt really found, whereas QFont::family() repeats the one
        // asked for. A silent substitute would therefore be caught here.
        EXPECT_EQ(QFontInfo(Fonts::text(12, weight)).family(), "DejaVu Sans");
        const double one = metrics.horizontalAdvance("1");
        for (char digit = '0'; digit <= '9'; ++digit)
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QString(QChar(digit))), one) << digit;
        // Measures whole strings too, since kerning between neighbours could change the width even
        // where single digits are equal.
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance("1:11:11"), metrics.horizontalAdvance("8:88:88"));
    }
}

TEST(DisplayTitles, ReplaySpeedsUseTheMinusAndTimesSigns) {
    // The signs are U+2212 and U+00D7; a plain hyphen or a letter x in a title would fail.
    const std::vector<std::pair<ReplaySpeed, std::string>> table{
        {ReplaySpeed::reverse4x, "\u22124\u00D7"}, {ReplaySpeed::reverse2x, "\u22122\u00D7"},
        {ReplaySpeed::reverse1x, "\u22121\u00D7"}, {ReplaySpeed::reverseHalf, "\u22120.5\u00D7"},
        {ReplaySpeed::quarter, "0.25\u00D7"},      {ReplaySpeed::half, "0.5\u00D7"},
        {ReplaySpeed::normal, "1\u00D7"},          {ReplaySpeed::double_, "2\u00D7"},
        {ReplaySpeed::quadruple, "4\u00D7"},       {ReplaySpeed::octuple, "8\u00D7"}};
    for (const auto& [speed, text] : table) EXPECT_EQ(title(speed), text);
}

TEST(DisplayTitles, StreamStatesAndTransitions) {
    // The start date of a live stream, the reason of a failure and the number given to the waiting
    // state don't appear in the titles. Of the values passed here, the reconnecting count is the
    // one shown, even when it is 0.
    EXPECT_EQ(title(StreamState::live(Date{})), "Live");
    EXPECT_EQ(title(StreamState::reconnecting(3)), "Reconnecting (3)");
    EXPECT_EQ(title(StreamState::reconnecting(0)), "Reconnecting (0)");
    EXPECT_EQ(title(StreamState::failed("")), "Stream error");
    EXPECT_EQ(title(StreamState::failed("socket closed")), "Stream error");
    EXPECT_EQ(title(StreamState::waiting(9000)), "Waiting for a receiver");
    EXPECT_EQ(title(StreamState::offline()), "Offline");
    EXPECT_EQ(title(StreamState::connecting()), "Connecting\u2026");

    EXPECT_EQ(title(TransitionStyle::cut()), "Cut");
    // Short durations are written without trailing zeros, so 0.5 stays "0.5 s" and 1 becomes "1
    // s". At 90 seconds the form changes to minutes and seconds, 1:30.
    EXPECT_EQ(title(TransitionStyle::fade(0.5)), "Fade 0.5 s");
    EXPECT_EQ(title(TransitionStyle::dissolve(1)), "Cross Dissolve 1 s");
    EXPECT_EQ(title(TransitionStyle::fade(90)), "Fade 1:30");
}

}  // namespace
}  // namespace velmorant
