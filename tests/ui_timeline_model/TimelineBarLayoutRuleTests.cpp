// The timeline bar's placement rule, without widgets.
#include <gtest/gtest.h>

#include <QRect>
#include <QSize>

#include "ui/timeline/model/TimelineBarLayoutRule.h"

namespace velmorant {
namespace {

using Piece = TimelineBarLayoutRule::Piece;

TEST(TimelineBarLayoutRule, pinsTheEdgesAndCentresTheTransport) {
    const QRect bar(0, 0, 800, 28);
    auto rects = TimelineBarLayoutRule::place(bar, 16, {{0, {150, 20}}, {1, {200, 20}}, {2, {300, 20}}});
    EXPECT_EQ(rects[0], QRect(0, 4, 150, 20));
    EXPECT_EQ(rects[1], QRect(284, 4, 200, 20));
    EXPECT_EQ(rects[2], QRect(500, 4, 300, 20));

    // Without a tool picker the transport is centred when there is room.
    rects = TimelineBarLayoutRule::place(bar, 16, {{1, {200, 20}}, {2, {100, 20}}});
    EXPECT_EQ(rects[0].x(), 300);
    // Too narrow: the left limit wins and the transport overlaps the right group.
    rects = TimelineBarLayoutRule::place(QRect(0, 0, 400, 28), 8, {{0, {150, 20}}, {1, {200, 20}}, {2, {300, 20}}});
    EXPECT_EQ(rects[0].x(), 0);
    EXPECT_EQ(rects[1].x(), 158);
    EXPECT_EQ(rects[2].x(), 100);

    EXPECT_EQ(TimelineBarLayoutRule::idealSize(16, {{150, 20}, {200, 24}, {300, 20}}), QSize(682, 24));
    EXPECT_EQ(TimelineBarLayoutRule::idealSize(16, {{150, 20}}), QSize(150, 20));
    EXPECT_EQ(TimelineBarLayoutRule::idealSize(16, {}), QSize(0, 0));
}

}  // namespace
}  // namespace velmorant
