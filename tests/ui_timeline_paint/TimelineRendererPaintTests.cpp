/*
 * Feeds one heavily loaded scene through the renderer with unusable sizes, windows and scales, and
 * requires a well-formed draw list and a completed paint each time. The cases share one fixture
 * and its cache, so what one case leaves there is present in the next.
 */
#include <gtest/gtest.h>

#include <limits>

#include "TimelineRendererFixture.h"
#include "recording/SignalGapStore.h"

namespace velmorant {
namespace {

using Kind = TimelineDrawOp::Kind;
using test::Fixture;
using test::marker;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(TimelineRenderer, degenerateScenesDrawSomethingOrNothingAndNeverHang) {
    Fixture f;
    auto& gaps = *f.data->gaps;
    // A one-frame gap every four frames; the last begins at 8396, inside the 9000-frame window.
    for (int64_t run = 0; run < 2100; ++run) {
        gaps.record(run * 4, true);
        gaps.record(run * 4 + 1, false);
    }
    // The start lies past the end, so this edit is degenerate as well.
    f.remove(300, 200);
    f.in.availableRange = FrameRange{0, 9000};
    f.in.programFrame = 100;
    f.in.liveFrame = 9000;
    f.in.seriesStart = Date{};
    ReplayMarker unreadable = marker(50, "#12");
    f.in.markers = {unreadable, marker(60, "")};
    struct Case {
        const char* what;
        FrameRange window;
        QSizeF size;
        double pxPerFrame;  // 0: as made
    };
    // The huge window's ends lie 2^63 − 1 frames apart, exactly the largest int64_t.
    for (const Case& c : {
             Case{"empty canvas", {0, 9000}, {0, 0}, 0},
             Case{"negative size", {0, 9000}, {-10, -5}, 0},
             Case{"not finite size", {0, 9000}, {nan, std::numeric_limits<double>::infinity()}, 0},
             Case{"narrower than the label column", {0, 9000}, {20, 190}, 0},
             Case{"reversed window", {9000, 0}, {1920, 190}, 0},
             Case{"huge window", {std::numeric_limits<int64_t>::min() / 2, std::numeric_limits<int64_t>::max() / 2},
                  {1920, 190}, 0},
             Case{"scale not a number", {0, 9000}, {1920, 190}, nan},
             Case{"infinite scale", {0, 9000}, {1920, 190}, std::numeric_limits<double>::infinity()},
             Case{"vanishing scale", {0, 9000}, {1920, 190}, 1e-300},
             Case{"2000 gap runs in view", {0, 9000}, {1920, 190}, 0},
         }) {
        TimelineScene s = makeScene(f.in, c.window, c.size, TimelineLaneLayout(c.size.height(), {false, false}));
        // Not-a-number differs from 0 too, so that scale is put in.
        if (c.pxPerFrame != 0) s.pxPerFrame = c.pxPerFrame;
        const auto list = f.draw(s);
        ASSERT_FALSE(list.empty()) << c.what;
        EXPECT_EQ(list[0].kind, Kind::fillRect) << c.what;
        int depth = 0;
        // Each clip needs its restore: the depth may not fall below 0 and must end there.
        for (const auto& op : list) {
            if (op.kind == Kind::clipRect) ++depth;
            if (op.kind == Kind::restore) --depth;
            ASSERT_GE(depth, 0) << c.what;
        }
        EXPECT_EQ(depth, 0) << c.what;
        renderTimelineImage(s, f.cache, f.appearance);  // paints without failing
    }
}

}  // namespace
}  // namespace velmorant
