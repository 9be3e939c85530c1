#include <gtest/gtest.h>

#include <functional>

#include "program/TitleLayout.h"

using namespace velmorant;

namespace {

// Widths that do not depend on any font: half the size per byte of text.
class FakeMeasurer final : public TextMeasurer {
public:
    std::function<double(std::string_view, double)> rule = [](std::string_view text, double size) {
        return double(text.size()) * size * 0.5;
    };
    mutable std::vector<double> sizesAsked;
    double width(std::string_view text, double size, TitleFontWeight) const override {
        sizesAsked.push_back(size);
        return rule(text, size);
    }
};

TitleContent lowerThird(std::string line1, std::string line2 = {}, TitleAccent accent = TitleAccent::blue) {
    return {TitleTemplate::lowerThird, std::move(line1), std::move(line2), accent};
}

}  // namespace

TEST(TitleLayout, NoLayoutWithoutAnArea) {
    FakeMeasurer measure;
    for (auto [w, h] : {std::pair{0, 540}, std::pair{960, 0}, std::pair{-5, 540}, std::pair{960, -1}})
        EXPECT_FALSE(computeTitleLayout(lowerThird("Anna"), w, h, measure)) << w << "x" << h;
}

TEST(TitleLayout, LowerThirdWithOneLineAt960x540) {
    FakeMeasurer measure;
    auto layout = computeTitleLayout(lowerThird("Anna Berg", "", TitleAccent::red), 960, 540, measure);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->bars.size(), 1u);
    ASSERT_EQ(layout->lines.size(), 1u);
    const auto& bar = layout->bars[0];
    const auto& line = layout->lines[0];
    const double pad = 0.022 * 540, gap = 0.012 * 540;
    EXPECT_DOUBLE_EQ(line.nominalSize, 28.08);
    EXPECT_DOUBLE_EQ(line.size, 28.08);
    EXPECT_EQ(line.weight, TitleFontWeight::bold);
    EXPECT_DOUBLE_EQ(bar.x, 96);
    EXPECT_DOUBLE_EQ(bar.y, 64.8);
    EXPECT_DOUBLE_EQ(bar.width, 9 * 28.08 * 0.5 + 2 * pad);
    EXPECT_DOUBLE_EQ(bar.height, 1.25 * 28.08 + 2 * gap);
    EXPECT_EQ(bar.colour, accentColour(TitleAccent::red));
    EXPECT_DOUBLE_EQ(line.x, 96 + pad);
    EXPECT_DOUBLE_EQ(line.baseline, 64.8 + gap + 0.26 * 28.08);
    EXPECT_FALSE(layout->shadow);
}

TEST(TitleLayout, ASecondLineSitsOnADarkBarAndLiftsTheAccentBar) {
    FakeMeasurer measure;
    auto one = computeTitleLayout(lowerThird("Anna Berg"), 960, 540, measure);
    auto two = computeTitleLayout(lowerThird("Anna Berg", "Head coach"), 960, 540, measure);
    ASSERT_EQ(two->bars.size(), 2u);
    const double s2 = 0.034 * 540, gap = 0.012 * 540, pad = 0.022 * 540;
    const auto& dark = two->bars[0];
    EXPECT_DOUBLE_EQ(dark.x, 96);
    EXPECT_DOUBLE_EQ(dark.y, 64.8);
    EXPECT_DOUBLE_EQ(dark.height, 1.3 * s2 + 2 * gap);
    EXPECT_DOUBLE_EQ(dark.width, 10 * s2 * 0.5 + 2 * pad);
    EXPECT_EQ(dark.colour, (TitleColour{0.06, 0.06, 0.07, 0.82}));
    const auto& second = two->lines[0];
    EXPECT_EQ(second.text, "Head coach");
    EXPECT_EQ(second.weight, TitleFontWeight::regular);
    EXPECT_DOUBLE_EQ(second.baseline, 64.8 + gap + 0.28 * s2);
    // The accent bar and its line rise by the dark bar's height.
    EXPECT_DOUBLE_EQ(two->bars[1].y - one->bars[0].y, 1.3 * s2 + 2 * gap);
    EXPECT_DOUBLE_EQ(two->lines[1].baseline - one->lines[0].baseline, 1.3 * s2 + 2 * gap);
    EXPECT_DOUBLE_EQ(two->bars[1].width, one->bars[0].width);
}

TEST(TitleLayout, AnEmptyFirstLineIsASpaceAndBlankLinesAreTrimmed) {
    FakeMeasurer measure;
    const double pad = 0.022 * 540;
    auto empty = computeTitleLayout(lowerThird(" \t "), 960, 540, measure);
    ASSERT_EQ(empty->lines.size(), 1u);
    EXPECT_EQ(empty->lines[0].text, " ");
    EXPECT_DOUBLE_EQ(empty->bars[0].width, measure.width(" ", 28.08, TitleFontWeight::bold) + 2 * pad);
    // A second line of spaces is no second line.
    EXPECT_EQ(computeTitleLayout(lowerThird("A", "   "), 960, 540, measure)->bars.size(), 1u);

    auto padded = computeTitleLayout(lowerThird("  Anna\t", "\tcoach "), 960, 540, measure);
    auto plain = computeTitleLayout(lowerThird("Anna", "coach"), 960, 540, measure);
    EXPECT_EQ(padded->lines[1].text, "Anna");
    EXPECT_EQ(padded->lines[0].text, "coach");
    EXPECT_DOUBLE_EQ(padded->bars[1].width, plain->bars[1].width);
    // Line breaks are not horizontal space.
    EXPECT_EQ(computeTitleLayout(lowerThird("Anna\n"), 960, 540, measure)->lines[0].text, "Anna\n");
}

TEST(TitleLayout, ALongLineShrinksButBarAndBaselineKeepTheNominalSize) {
    FakeMeasurer measure;
    const std::string longText(200, 'x');
    const double allowed = 0.8 * 960 - 2 * 0.022 * 540;
    auto short_ = computeTitleLayout(lowerThird("x"), 960, 540, measure);
    auto layout = computeTitleLayout(lowerThird(longText), 960, 540, measure);
    const auto& line = layout->lines[0];
    const double nominalWidth = 200 * 28.08 * 0.5;
    EXPECT_DOUBLE_EQ(line.size, 28.08 * (allowed / nominalWidth) * 0.98);
    EXPECT_LE(line.width, allowed);
    EXPECT_DOUBLE_EQ(layout->bars[0].width, line.width + 2 * 0.022 * 540);
    EXPECT_DOUBLE_EQ(layout->bars[0].height, short_->bars[0].height);
    EXPECT_DOUBLE_EQ(line.baseline, short_->lines[0].baseline);

    // Text that never fits stops shrinking below 8 and is set at that size; its bar is
    // capped at the allowed width.
    measure.rule = [](std::string_view, double) { return 1e6; };
    measure.sizesAsked.clear();
    auto wide = computeTitleLayout(lowerThird("wide"), 960, 540, measure);
    EXPECT_LT(wide->lines[0].size, 8);
    EXPECT_GE(measure.sizesAsked.at(measure.sizesAsked.size() - 2), 8);
    EXPECT_DOUBLE_EQ(wide->bars[0].width, allowed + 2 * 0.022 * 540);
}

TEST(TitleLayout, CentreTitleSitsAtTheMiddleWithAShadow) {
    FakeMeasurer measure;
    const double H = 540, W = 960, s1 = 0.08 * H, s2 = 0.045 * H;
    auto one = computeTitleLayout({TitleTemplate::centre, "Final", "", TitleAccent::green}, 960, 540, measure);
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->bars.empty());
    ASSERT_EQ(one->lines.size(), 1u);
    EXPECT_NEAR(one->lines[0].baseline, 0.468 * H, 1e-9);
    EXPECT_DOUBLE_EQ(one->lines[0].x, (W - 5 * s1 * 0.5) / 2);
    ASSERT_TRUE(one->shadow);
    EXPECT_DOUBLE_EQ(one->shadow->dy, -0.004 * H);
    EXPECT_DOUBLE_EQ(one->shadow->blur, 0.012 * H);
    EXPECT_EQ(one->shadow->colour, (TitleColour{0, 0, 0, 0.8}));

    auto two = computeTitleLayout({TitleTemplate::centre, "Final", "Score 2-1", TitleAccent::green}, 960, 540, measure);
    ASSERT_EQ(two->lines.size(), 2u);
    EXPECT_NEAR(two->lines[0].baseline - one->lines[0].baseline, 0.7 * s2, 1e-9);
    EXPECT_NEAR(two->lines[1].baseline, two->lines[0].baseline - 1.5 * s2, 1e-9);
    EXPECT_DOUBLE_EQ(two->lines[1].x, (W - 9 * s2 * 0.5) / 2);
}

TEST(TitleLayout, AccentColours) {
    struct Case { TitleAccent accent; TitleColour colour; };
    for (auto c : {Case{TitleAccent::blue, {0.05, 0.36, 0.78, 0.95}}, Case{TitleAccent::red, {0.78, 0.12, 0.14, 0.95}},
                   Case{TitleAccent::orange, {0.93, 0.47, 0.06, 0.95}}, Case{TitleAccent::green, {0.10, 0.55, 0.28, 0.95}},
                   Case{TitleAccent::purple, {0.45, 0.22, 0.70, 0.95}}, Case{TitleAccent::black, {0.08, 0.08, 0.09, 0.95}}})
        EXPECT_EQ(accentColour(c.accent), c.colour) << toString(c.accent);
}
