// Where a diagnostics log row's four texts go, wide and narrow, and the ink of each level.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include <QRectF>

#include "diagnostics/AppLog.h"
#include "ui/alerts/model/LogRowLayout.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

TEST(LogRowLayoutTest, PlacesTheFourTextsInTheirColumns) {
    // With these measures and 8 between columns, the wide row runs 8 + 70 + 8 = 86 for the level,
    // 86 + 54 + 8 = 148 for the category and 148 + 78 + 8 = 234 for the message, which gets 700 -
    // 234 - 8 = 458.
    const LogRowLayout::Measures m{.timeWidth = 70, .metaAscent = 10, .metaHeight = 13, .messageAscent = 12,
                                   .messageHeight = 16};
    const LogRowLayout wide = LogRowLayout::place(700, false, m);
    EXPECT_EQ(wide.time, QRectF(8, 3, 70, 16));
    EXPECT_EQ(wide.level, QRectF(86, 3, 54, 16));
    EXPECT_EQ(wide.category, QRectF(148, 3, 78, 16));
    EXPECT_EQ(wide.message, QRectF(234, 3, 458, 16)) << "the message takes the rest of the line";
    // The shared baseline is the top edge 3 plus the larger ascent, 12; using the meta ascent of
    // 10 would set the texts unevenly.
    EXPECT_EQ(wide.metaBaseline, 15) << "one first baseline for all four";
    EXPECT_EQ(wide.messageBaseline, 15);
    EXPECT_EQ(wide.height, 22);

    const LogRowLayout narrow = LogRowLayout::place(400, true, m);
    EXPECT_EQ(narrow.level, QRectF(86, 3, 54, 13)) << "the meta line keeps its columns";
    // The message starts 2 below the meta line: 3 + 13 + 2 = 18. Its baseline is 18 + 12 = 30, and
    // the row ends at 18 + 16 + 3 = 37.
    EXPECT_EQ(narrow.message, QRectF(8, 18, 384, 16)) << "the message goes below, full width";
    EXPECT_EQ(narrow.metaBaseline, 13);
    EXPECT_EQ(narrow.messageBaseline, 30);
    EXPECT_EQ(narrow.height, 37);

    // 100 - 234 - 8 would be -142, so the width is held at 0.
    EXPECT_EQ(LogRowLayout::place(100, false, m).message.width(), 0) << "never a negative width";
}

TEST(LogRowLayoutTest, LevelColours) {
    // Debug and info have no role, so the caller has to supply the ink for them.
    const std::pair<LogLevel, std::optional<Theme::Role>> cases[] = {
        {LogLevel::debug, std::nullopt},
        {LogLevel::info, std::nullopt},
        {LogLevel::notice, Theme::Role::replay},
        {LogLevel::warning, Theme::Role::caution},
        {LogLevel::error, Theme::Role::destructive},
    };
    for (const auto& [level, role] : cases) EXPECT_EQ(LogRowLayout::levelRole(level), role) << int(level);
}

}  // namespace
}  // namespace velmorant
