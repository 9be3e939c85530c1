/*
 * Checks when the timeline must be drawn again and when paths and pictures may be reused. A scene
 * passes through the redraw gate, which either returns the stored drawing with its old token or
 * stores the new scene under the next token. Removed ranges, hatching and thumbnail crops are each
 * kept for the arguments that produced them. The tests recognise reuse by token, pointer or image
 * key, so results that merely look equal would not pass. State stays in the cache between calls,
 * which makes the order of calls within a test matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ModelTestSupport.h"
#include "ui/timeline/model/TimelineDrawCache.h"

namespace velmorant {
namespace {

constexpr double nanCache = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

/// A scene over frames 0…1000 at `pxPerFrame`, live at `live` (none: no live head).
TimelineScene scene(double pxPerFrame, std::optional<int64_t> live, FrameRange window = {0, 1000}, double height = 200) {
    TimelineSceneInputs in;
    in.liveFrame = live;
    // The 28 points are the label column. Adding them to the frames' width makes the scene come
    // out at exactly the scale asked for.
    return makeScene(in, window, QSizeF(28 + pxPerFrame * double(window.upperBound - window.lowerBound), height),
                     TimelineLaneLayout(height, {false, false}));
}

TEST(TimelineRedrawGate, theSameSceneTwiceKeepsTheFirstDrawingAndToken) {
    TimelineDrawCache cache;
    // The first scene is always drawn and gets token 1.
    const TimelineScene first = scene(0.4, 500);
    const auto a = cache.sceneToDraw(first, 0, {});
    TimelineScene second = first;
    second.markers.push_back({});  // not in the signature given: the stored scene comes back
    const auto b = cache.sceneToDraw(second, 0, {});
    EXPECT_EQ(a.token, 1);
    EXPECT_EQ(b.token, 1);
    EXPECT_TRUE(b.scene.markers.empty());
}

TEST(TimelineRedrawGate, aCreepingHeadIsRedrawnOnceItHasMovedAPointFromTheDrawnPlace) {
    TimelineDrawCache cache;
    std::vector<int64_t> tokens;
    // 0.4 points per frame: the live head moves 0.4 points per call.
    for (int64_t live = 500; live < 504; ++live) tokens.push_back(cache.sceneToDraw(scene(0.4, live), 0, {}).token);
    // From the drawn place the head is 0, 0.4, 0.8 and then 1.2 points away, so only the fourth
    // call draws.
    EXPECT_EQ(tokens, (std::vector<int64_t>{1, 1, 1, 2}));
}

TEST(TimelineRedrawGate, eachChangeThatShowsAdmitsADrawing) {
    struct Step {
        const char* what;
        TimelineScene scene;
        int64_t dataVersion;
        TimelineSceneSignature signature;
        int64_t token;
    };
    // One default marker is enough to make this signature differ from an empty one.
    TimelineSceneSignature marked;
    marked.markers.push_back({});
    const TimelineScene base = scene(0.5, std::nullopt);
    TimelineScene taller = base;
    taller.size.setHeight(base.size.height() + 0.5);
    TimelineScene withProgram = taller;
    withProgram.program = 300;
    TimelineDrawCache cache;
    // One cache runs through the whole table, so each step is compared with the last drawing
    // admitted and the rows can't be reordered. The last two show it: one frame from the drawn
    // mapping is 0.5 points and keeps token 6, two frames are 1 point and give 7.
    for (const Step& step : {
             Step{"first", base, 0, {}, 1},
             Step{"data version", base, 1, {}, 2},
             Step{"same again", base, 1, {}, 2},
             Step{"signature", base, 1, marked, 3},
             Step{"half a point taller", taller, 1, marked, 4},
             Step{"program head appears", withProgram, 1, marked, 5},
             Step{"program head goes", taller, 1, marked, 6},
             Step{"one frame scrolled at 0.5 pt", scene(0.5, std::nullopt, {1, 1001}, taller.size.height()), 1, marked, 6},
             Step{"two frames from the drawn mapping", scene(0.5, std::nullopt, {2, 1002}, taller.size.height()), 1,
                  marked, 7},
         }) {
        EXPECT_EQ(cache.sceneToDraw(step.scene, step.dataVersion, step.signature).token, step.token) << step.what;
    }
}

TEST(TimelineRedrawGate, contentMovedJudgesBothEdgesAndCountsNaNAsMoved) {
    using M = TimelineRedrawGate::Mapping;
    struct Case {
        M from, to;
        bool moved;
    };
    // An edge's shift is judged in points, and reaching the limit of 1.0 already counts as moved.
    // Over 100 frames a scale of 1.005 shifts the right edge by 0.5 points and 1.01 by 1. A NaN
    // scale counts as moved even against itself, so a broken mapping can't hold back a drawing.
    for (const Case& c : {
             Case{{0, 100, 1}, {0, 100, 1}, false},
             Case{{0, 100, 1}, {0, 100, 1.005}, false},  // right edge 0.5 pt
             Case{{0, 100, 1}, {0, 100, 1.01}, true},    // right edge 1 pt
             Case{{0, 100, 0.5}, {1, 101, 0.5}, false},
             Case{{0, 100, 0.5}, {2, 102, 0.5}, true},
             Case{{0, 100, 1}, {0, 100, nanCache}, true},
             Case{{0, 100, nanCache}, {0, 100, nanCache}, true},
             Case{{0, 100, 1}, {0, 100, inf}, true},
         }) {
        EXPECT_EQ(TimelineRedrawGate::contentMoved(c.from, c.to, 1.0), c.moved)
            << c.to.lowerBound << " " << c.to.pxPerFrame;
    }
}

TEST(TimelineDrawCache, removedPathsAreRelativeToTheFirstRangeAndReusedWhileTheirArgumentsStay) {
    TimelineDrawCache cache;
    const auto none = cache.removed({}, 2, 18, 200);
    EXPECT_TRUE(none.fill->isEmpty());
    EXPECT_TRUE(none.edges->isEmpty());
    EXPECT_EQ(none.anchor, 0);

    const auto paths = cache.removed({{100, 110}, {200, 205}}, 2, 18, 200);
    EXPECT_EQ(paths.anchor, 100);
    // With the anchor at 100 and 2 points per frame, the ranges cover x from 0 to 20 and from 200
    // to 210. The height is 200 less the top at 18.
    EXPECT_EQ(paths.fill->boundingRect(), QRectF(0, 18, 210, 182));
    EXPECT_TRUE(paths.fill->contains(QPointF(10, 100)));
    EXPECT_FALSE(paths.fill->contains(QPointF(30, 100)));
    EXPECT_TRUE(paths.fill->contains(QPointF(205, 100)));
    // Two ranges with two edges each, and every edge is a move and a line.
    EXPECT_EQ(paths.edges->elementCount(), 8);
    // Compares the pointers: equal arguments must return the same path, and a new scale must build
    // another.
    EXPECT_EQ(cache.removed({{100, 110}, {200, 205}}, 2, 18, 200).fill, paths.fill);
    EXPECT_NE(cache.removed({{100, 110}, {200, 205}}, 2.5, 18, 200).fill, paths.fill);

    // Reversed: an empty rectangle at its start, the two edges where its bounds are.
    const auto reversed = cache.removed({{50, 40}}, 2, 18, 200);
    EXPECT_EQ(reversed.fill->boundingRect().width(), 0);
    // The anchor is the start, 50, so the other bound lies at (40 - 50) * 2 = -20.
    EXPECT_EQ(reversed.edges->boundingRect(), QRectF(-20, 18, 20, 182));
}

/// Column x of a `width`-pixel image has red x, so a crop shows where it was taken.
QImage ramp(int width, QRgb tint = qRgb(0, 0, 0)) {
    QImage image(width, 4, QImage::Format_ARGB32_Premultiplied);
    // The red value wraps at 256, so columns are told apart only in images up to that width.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < 4; ++y) image.setPixel(x, y, qRgb(x % 256, qGreen(tint), qBlue(tint)));
    return image;
}

TEST(TimelineDrawCache, cropTakesTheMiddleOfTheThumbnail) {
    TimelineDrawCache cache;
    const TimelineThumb thumb{ramp(161), 1};
    struct Case {
        double fraction;
        int width, firstColumn;
    };
    // The width is the rounded share of 161 columns, never below one: 0.5 gives 80.5, so 81,
    // starting at column 40. At 0.995 rounding alone would give 160, but a share this near to 1
    // takes the whole picture.
    for (const Case& c : {Case{1.0, 161, 0}, Case{0.995, 161, 0}, Case{2.0, 161, 0}, Case{0.5, 81, 40}, Case{0, 1, 80},
                          Case{-1, 1, 80}, Case{0.1, 16, 72}}) {
        const QImage crop = cache.crop(thumb, 7, c.fraction);
        EXPECT_EQ(crop.width(), c.width) << c.fraction;
        EXPECT_EQ(crop.height(), 4);
        EXPECT_EQ(qRed(crop.pixel(0, 0)), c.firstColumn) << c.fraction;
    }
    // Equal keys mean the thumbnail's own image is handed back, not a copy of it.
    EXPECT_EQ(cache.crop(thumb, 7, 1.0).cacheKey(), thumb.image.cacheKey());
    // The second call must find the stored crop; a new one would have another key.
    EXPECT_EQ(cache.crop(thumb, 7, 0.5).cacheKey(), cache.crop(thumb, 7, 0.5).cacheKey());
}

TEST(TimelineDrawCache, cropsAreKeyedByTheThumbnailsSerialNotByWhereItsPictureLives) {
    TimelineDrawCache cache;
    // The same frame, width and even the same pixels object: only the serial tells them apart,
    // as when a new series' thumbnail lands where a freed one lived.
    QImage shared = ramp(100, qRgb(0, 10, 0));
    const QImage first = cache.crop({shared, 1}, 42, 0.5);
    shared.fill(qRgb(0, 200, 0));
    const QImage second = cache.crop({shared, 2}, 42, 0.5);
    EXPECT_EQ(qGreen(first.pixel(0, 0)), 10);
    EXPECT_EQ(qGreen(second.pixel(0, 0)), 200);
}

TEST(TimelineDrawCache, cropsAreEmptiedOnTheFirstMissBeyond600) {
    TimelineDrawCache cache;
    const TimelineThumb thumb{ramp(40), 1};
    // The limit is checked before a crop is added, so the 601st still fits. The next miss finds
    // more than 600, empties the store and keeps only its own crop.
    for (int64_t frame = 0; frame <= 600; ++frame) cache.crop(thumb, frame, 0.5);
    EXPECT_EQ(cache.cropCount(), 601u);
    cache.crop(thumb, 3, 0.5);  // a hit changes nothing
    EXPECT_EQ(cache.cropCount(), 601u);
    cache.crop(thumb, 601, 0.5);
    EXPECT_EQ(cache.cropCount(), 1u);
}

TEST(TimelineDrawCache, hatchCoversTheBandFromItsStartAndIsReused) {
    TimelineDrawCache cache;
    // The arguments are the right end, top, bottom and start. Lines begin one band height before
    // the start, at 28 - 20 = 8, so that the slanted strokes also fill the first corner.
    const auto path = cache.hatch(100, 18, 38, 28);
    // Lines from x = 8, 18 … 98, each rising 20 points to the right.
    EXPECT_EQ(path->elementCount(), 2 * 10);
    EXPECT_EQ(path->elementAt(0).x, 8);
    EXPECT_EQ(path->elementAt(0).y, 38);
    EXPECT_EQ(path->elementAt(1).x, 28);
    EXPECT_EQ(path->elementAt(1).y, 18);
    EXPECT_EQ(cache.hatch(100, 18, 38, 28), path);
    EXPECT_NE(cache.hatch(101, 18, 38, 28), path);
    EXPECT_TRUE(cache.hatch(100, 18, 38, 120)->isEmpty());  // from − h = 100: nothing left to cover
    // One point less leaves 119 - 20 = 99, still short of the right end, so one line remains.
    EXPECT_FALSE(cache.hatch(100, 18, 38, 119)->isEmpty());
}

TEST(TimelineDrawCache, hatchOfDegenerateArgumentsIsEmptyOrBoundedByTheCanvas) {
    TimelineDrawCache cache;
    // Each argument in turn is not finite. A loop stepping towards such a bound might not end, so
    // the path must be empty.
    for (const auto& args : std::vector<std::array<double, 4>>{
             {nanCache, 18, 38, 28}, {inf, 18, 38, 28}, {100, nanCache, 38, 28}, {100, 18, inf, 28}, {100, 18, 38, nanCache},
             {100, 18, 38, -inf}}) {
        EXPECT_TRUE(cache.hatch(args[0], args[1], args[2], args[3])->isEmpty()) << args[0] << args[1] << args[2] << args[3];
    }
    // Absurd but finite: the lines stop at the widest canvas and start where they may be seen.
    EXPECT_LE(cache.hatch(1e15, 18, 38, 28)->elementCount(), 2 * 6600);
    EXPECT_LE(cache.hatch(100, 18, 38, -1e15)->elementCount(), 2 * 20);
}

}  // namespace
}  // namespace velmorant
