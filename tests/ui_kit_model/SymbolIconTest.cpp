// The symbol table against the icon font and the names the views draw, without widgets (the
// font needs a QGuiApplication, made offscreen).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "ui/kit/model/DisplayTitles.h"
#include "ui/kit/model/SafetyBadge.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/TallyBadge.h"

namespace velmorant {
namespace {

// Compares whole names exactly, so a name that differs in one letter or in case counts as not
// listed.
bool inUse(std::string_view name) {
    const auto names = SymbolIcon::namesInUse();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Every symbol the interface draws has a glyph, and the font on this machine has every glyph.
TEST(SymbolIcon, EveryNameInUseHasAGlyphInTheFont) {
    // Collects the names without a glyph before it fails, so one run reports them together. A name
    // missing from the table and a glyph missing from the font are checked apart, because they
    // call for different repairs.
    std::vector<std::string> missing;
    for (std::string_view name : SymbolIcon::namesInUse())
        if (!SymbolIcon::glyph(name)) missing.emplace_back(name);
    EXPECT_TRUE(missing.empty()) << "no glyph for: " << ::testing::PrintToString(missing);
    for (std::string_view name : SymbolIcon::names())
        EXPECT_TRUE(SymbolIcon::fontHasGlyph(*SymbolIcon::glyph(name))) << name << " is not in " << SymbolIcon::fontFile;
    EXPECT_TRUE(SymbolIcon::fontHasGlyph(SymbolIcon::fallbackGlyph));
}

// The enum values are written out by hand. A new kind, level or category is not covered until it
// is added to its list here.
TEST(SymbolIcon, TheViewsDrawOnlyListedNames) {
    for (auto kind : {TallyBadge::Kind::onAir, TallyBadge::Kind::noOutput, TallyBadge::Kind::hold,
                      TallyBadge::Kind::safetyHold, TallyBadge::Kind::waiting, TallyBadge::Kind::emergency})
        EXPECT_TRUE(inUse(TallyBadge::symbol(kind))) << TallyBadge::symbol(kind);
    for (auto level : {SafetyLevel::safe, SafetyLevel::warning, SafetyLevel::critical, SafetyLevel::off})
        EXPECT_TRUE(inUse(SafetyBadge::derive(level).symbol)) << SafetyBadge::derive(level).symbol;
    for (auto category : {MarkerCategory::goal, MarkerCategory::bigMoment, MarkerCategory::shot, MarkerCategory::foul,
                          MarkerCategory::interview, MarkerCategory::misc, MarkerCategory::problem})
        EXPECT_TRUE(inUse(symbol(category))) << symbol(category);
}

TEST(SymbolIcon, AnUnknownNameDrawsTheVisibleFallback) {
    // Two ways to ask: glyph() reports an unknown name as empty, while glyphOrFallback() gives
    // something that can be drawn.
    EXPECT_FALSE(SymbolIcon::glyph("no.such.symbol"));
    EXPECT_EQ(SymbolIcon::glyphOrFallback("no.such.symbol"), SymbolIcon::fallbackGlyph);
    const QImage picture = SymbolIcon::pixmap("no.such.symbol", 32, Qt::white).toImage();
    // Counts the pixels that are more than half opaque, each adding 1. More than 40 of them rules
    // out a blank picture or a few stray antialiased dots, without fixing the exact shape of the
    // glyph.
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) drawn += qAlpha(picture.pixel(x, y)) > 128;
    EXPECT_GT(drawn, 40) << "the fallback glyph must be visible, never blank";
}

}  // namespace
}  // namespace velmorant
