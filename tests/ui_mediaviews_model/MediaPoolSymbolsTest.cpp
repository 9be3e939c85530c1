// The symbols the pool's controls draw are in the icon font (fonts need the QGuiApplication the
// program makes).
#include <gtest/gtest.h>

#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {
namespace {

TEST(MediaPoolSymbolsTest, EveryNewSymbolHasAGlyph) {
    for (const char* name : {"magnifyingglass", "chevron.down", "play.square.stack", "flag.checkered", "list.bullet",
                             "text.badge.plus", "star", "square.grid.2x2"}) {
        const auto glyph = SymbolIcon::glyph(name);
        ASSERT_TRUE(glyph) << name;
        EXPECT_TRUE(SymbolIcon::fontHasGlyph(*glyph)) << name;
    }
}

}  // namespace
}  // namespace velmorant
