/*
 * Builds timeline scenes from a few inputs, draws them into offscreen images and checks single
 * pixels, so both the draw list and its painting are covered. Inputs become a scene, the renderer
 * turns the scene into a list of draw operations, and the painter puts that list on an image. Some
 * tests go through the whole path; others take the list out, search or alter it, or write one by
 * hand. Positions come from the scene's own lanes and frame mapping where there is a scene, and
 * are fixed numbers in the handmade list.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "TimelinePaintScene.h"
#include "timeline/TimelineDataSource.h"
#include "delay/ProgramTimeline.h"
#include "ui/kit/model/Theme.h"
#include "ui/timeline/model/TimelineRenderer.h"

namespace velmorant {
namespace {

using test::paintRate;
using test::sceneOf;

QColor pixel(const QImage& image, double x, double y) {
    return image.pixelColor(int(x * image.devicePixelRatio()), int(y * image.devicePixelRatio()));
}

TEST(TimelinePixels, theGutterShowsTheCanvasExceptWhereLaneSeparatorsCrossIt) {
    for (const TimelineAppearance appearance : {TimelineAppearance{true, false}, TimelineAppearance{false, true}}) {
        TimelineSceneInputs in;
        in.frameRate = paintRate;
        in.availableRange = FrameRange{0, 1000};
        in.liveFrame = 1000;
        in.programFrame = 0;  // the Program head on the gutter's edge
        const TimelineScene s = sceneOf(in);
        TimelineDrawCache cache;
        const QImage image = renderTimelineImage(s, cache, appearance);
        // The expected colour comes from the palette of the appearance being drawn, as each pass
        // of the loop has its own.
        const QColor canvas = TimelinePalette::make(appearance).canvas;
        const std::vector<double> separators{s.lanes.videoY, s.lanes.a1Y, s.lanes.a2Y, s.lanes.bottom()};
        for (int y = 0; y < 190; ++y) {
            // Compares the centre of the pixel row with each separator and leaves out rows closer
            // than 1.5. For a separator at 40 that skips rows 39 and 40, while 38 and 41 are
            // exactly 1.5 away and are checked.
            const bool nearSeparator = std::any_of(separators.begin(), separators.end(),
                                                   [&](double line) { return std::abs(y + 0.5 - line) < 1.5; });
            for (const int x : {2, 14, 26}) {
                if (!nearSeparator) {
                    EXPECT_EQ(pixel(image, x, y).rgb(), canvas.rgb()) << x << "," << y;
                }
            }
            // Proves that a separator does reach into the gutter; skipping the rows near it would
            // not show that.
            if (y == int(s.lanes.a1Y)) {
                EXPECT_NE(pixel(image, 14, y).rgb(), canvas.rgb()) << "separator row " << y;
            }
        }
        // Right of the gutter the lanes (tinted as not aired yet) are not the canvas.
        EXPECT_NE(pixel(image, 500, s.lanes.videoY + 10).rgb(), canvas.rgb());
    }
}

TEST(TimelinePixels, aRemovedRangeIsBlankedToTheCanvasAcrossTheLanes) {
    TimelineSceneInputs in;
    in.frameRate = paintRate;
    in.availableRange = FrameRange{0, 1000};
    // The edit reaches the scene through the data source, so the source needs a timeline of its
    // own before the removal can be applied. Both use the rate the scene is made with.
    auto data = std::make_shared<TimelineDataSource>(paintRate);
    data->timeline = std::make_shared<ProgramTimeline>(paintRate);
    // Removes frames 300 to 400. Below, frame 320 lies inside that range and frame 250 outside it.
    data->timeline->apply({Uuid::random(), 300, 400, EditAction::remove(), "test", Date{}, false});
    in.data = data;
    const TimelineScene s = sceneOf(in);
    TimelineDrawCache cache;
    const QImage image = renderTimelineImage(s, cache, {true, false});
    const auto pal = TimelinePalette::make({true, false});
    // One height in each of the three lanes, since the removal has to blank them all.
    for (const double y : {s.lanes.videoY + 5, s.lanes.a1Y + 5, s.lanes.a2Y + 30}) {
        EXPECT_EQ(pixel(image, s.x(320), y).rgb(), pal.canvas.rgb()) << y;
        EXPECT_NE(pixel(image, s.x(250), y).rgb(), pal.canvas.rgb()) << y;
    }
}

TEST(TimelinePixels, theOnAirBadgeIsBroadcastRedAndTheSelectedMarkerIsCircled) {
    TimelineSceneInputs in;
    in.frameRate = paintRate;
    in.availableRange = FrameRange{0, 1000};
    in.liveFrame = 1000;
    in.programFrame = 300;
    in.onAir = true;
    in.busSource = ProgramSource::editedDelay;
    ReplayMarker marker;
    marker.id = Uuid::random();
    marker.frame = 700;
    marker.colorHex = "#FF0000";
    in.markers = {marker};
    TimelineScene s = sceneOf(in);
    TimelineDrawCache cache;
    TimelineRenderer renderer(s, cache, {true, false}, fontMeasure());
    const auto list = renderer.draw();
    // The badge is looked up by its fill colour, so the test does not depend on where the layout
    // puts it.
    const auto badge = std::find_if(list.begin(), list.end(), [](const TimelineDrawOp& op) {
        return op.kind == TimelineDrawOp::Kind::fillRect && op.color == Theme::onAirRed();
    });
    // Has to stop the test here, as the iterator is dereferenced next.
    ASSERT_NE(badge, list.end());
    const QImage plain = renderTimelineImage(s, cache, {true, false});
    // A literal colour on purpose: the search above follows Theme::onAirRed wherever it goes,
    // while this line fails if the painted red itself changes.
    EXPECT_EQ(pixel(plain, badge->rect.left() + 3, badge->rect.center().y()).rgb(), qRgb(192, 0, 19));

    in.selectedMarkerID = marker.id;
    s = sceneOf(in);
    const QImage selected = renderTimelineImage(s, cache, {true, false}, 2);
    // The same inputs with just the selection taken away, so a difference between the two images
    // at the sampled point comes from the circle.
    const QImage unselected = renderTimelineImage(sceneOf([&] {
                                                      auto copy = in;
                                                      copy.selectedMarkerID.reset();
                                                      return copy;
                                                  }()),
                                                  cache, {true, false}, 2);
    // The circle's left edge, beside the symbol.
    const double x = s.x(700) - 7, y = 12;
    // Compares the two images instead of naming a colour, because a thin antialiased curve blends
    // with what is behind it. A rise of more than 60 in red is enough.
    EXPECT_GT(pixel(selected, x, y).red(), pixel(unselected, x, y).red() + 60);
    // The scene is 1028 wide in logical units, so ratio 2 gives 2056 device pixels.
    EXPECT_EQ(selected.width(), 2056);
}

TEST(TimelinePixels, theTiledHatchingLiesOnTheLinesItStandsFor) {
    // What has aired (frames 0…600) is hatched; Program at 600.
    TimelineSceneInputs in;
    in.frameRate = paintRate;
    in.availableRange = FrameRange{0, 1000};
    in.liveFrame = 1000;
    in.programFrame = 600;
    const TimelineScene s = sceneOf(in);
    TimelineDrawCache cache;
    TimelineRenderer renderer(s, cache, {true, false}, fontMeasure());
    const TimelineDrawList tiled = renderer.draw();
    // A copy of the same list in which the hatch is drawn as an ordinary path. It serves as the
    // reference for where the lines belong.
    TimelineDrawList stroked = tiled;
    int hatches = 0;
    for (TimelineDrawOp& op : stroked) {
        if (!op.hatch) continue;
        op.hatch = false;  // stroked line by line, as the path says
        op.color = QColor(255, 255, 255);
        ++hatches;
    }
    // Without exactly one hatched operation the comparison below would say nothing about the
    // tiling, or would mix several bands.
    ASSERT_EQ(hatches, 1);
    // White in both lists, on a black image, lets grey values alone tell line from background.
    TimelineDrawList tiledWhite = tiled;
    for (TimelineDrawOp& op : tiledWhite)
        if (op.hatch) op.color = QColor(255, 255, 255);
    for (const double ratio : {1.0, 2.0}) {
        // Paints a list on a black image of the scene's size, 1028 by 190 logical units, at the
        // current ratio.
        const auto paint = [&](const TimelineDrawList& list) {
            QImage image(int(1028 * ratio), int(190 * ratio), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::black);
            QPainter painter(&image);
            paintTimeline(painter, list);
            return image;
        };
        const QImage a = paint(tiledWhite), b = paint(stroked);
        // Inside the aired band the two agree on where the lines are: a bright pixel of one is
        // bright, or beside a bright pixel, in the other.
        const int top = int((s.lanes.videoY + 20) * ratio), bottom = int((s.lanes.a1Y - 4) * ratio);
        int lit = 0, misplaced = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = int(100 * ratio); x < int(500 * ratio); ++x) {
                // Starts from the clearly bright pixels of the stroked image; 200 leaves out the
                // soft edges of its lines.
                if (qGray(b.pixel(x, y)) < 200) continue;
                ++lit;
                bool near = false;
                // One device pixel of play to either side, and a lower limit of 100, allow for a
                // tile whose antialiasing falls a little differently from the stroked line.
                for (int dx = -1; dx <= 1 && !near; ++dx) near = qGray(a.pixel(x + dx, y)) > 100;
                if (!near) ++misplaced;
            }
        }
        // Guards against an empty result: with no bright pixels there would be none misplaced
        // either.
        EXPECT_GT(lit, 100) << ratio;
        // Allows about one in fifty. With 1000 bright pixels the limit is 1000 / 50 + 1 = 21, so
        // 20 misplaced ones still pass.
        EXPECT_LT(misplaced, lit / 50 + 1) << ratio << ": " << misplaced << " of " << lit;
    }
}

/// Lines, rectangles and pictures that the backend fills or copies itself land where Qt would
/// have drawn them: dashes three points on and two off from each line's start, a rectangle path's
/// inside and not its outside, a picture's corners cut round, the current clip kept.
TEST(TimelinePixels, linesRectanglesAndPicturesTheBackendFillsItselfLandWhereTheyStand) {
    using Kind = TimelineDrawOp::Kind;
    const QColor red(255, 0, 0), blue(0, 0, 255), white(255, 255, 255);
    QImage picture(40, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(blue);
    for (const double ratio : {1.0, 2.0}) {
        TimelineDrawList list;
        TimelineDrawOp dashed;
        dashed.kind = Kind::strokePath;
        dashed.dash = TimelineDrawOp::Dash::dash3on2off;
        dashed.color = red;
        auto line = std::make_shared<QPainterPath>();
        // Two separate lines in one path, each with its own moveTo, so the dashes have to start
        // again at the top of the second. The half in x = 10.5 is the centre of pixel column 10 at
        // ratio 1.
        line->moveTo(10.5, 10);
        line->lineTo(10.5, 30);
        line->moveTo(20.5, 10);
        line->lineTo(20.5, 30);
        dashed.path = line;
        list.push_back(dashed);
        TimelineDrawOp rects;
        rects.kind = Kind::fillPath;
        rects.antialias = false;
        rects.color = red;
        auto boxes = std::make_shared<QPainterPath>();
        boxes->addRect(QRectF(30, 10, 10, 10));
        boxes->addRect(QRectF(50, 10, 4, 10));
        rects.path = boxes;
        // Moves the rectangles from y 10…20 to y 30…40, which is why they are looked for at 35 and
        // must be absent at 15.
        rects.offset = QPointF(0, 20);
        list.push_back(rects);
        TimelineDrawOp clip;
        clip.kind = Kind::clipRect;
        // Cuts off the first 10 units of the picture below: it spans x 50…90, and 60…90 stays
        // visible.
        clip.rect = QRectF(60, 0, 100, 100);
        list.push_back(clip);
        TimelineDrawOp image;
        image.kind = Kind::image;
        image.image = picture;
        image.rect = QRectF(50, 50, 40, 20);
        // The top right corner's arc is centred on (86, 54). The sample at (89.5, 50.5) is about
        // 4.95 from it, more than the radius of 4, so the background must show there.
        image.radius = 4;
        list.push_back(image);
        // Pairs with the clip above, so the list leaves the painter with the clip it came with.
        TimelineDrawOp restore;
        restore.kind = Kind::restore;
        list.push_back(restore);

        QImage canvas(int(100 * ratio), int(100 * ratio), QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(white);
        {
            // The painter lives in its own block so that it has finished with the canvas before
            // pixels are read.
            QPainter painter(&canvas);
            paintTimeline(painter, list);
        }
        for (const double x : {10.5, 20.5}) {
            EXPECT_EQ(pixel(canvas, x, 11).rgb(), red.rgb()) << ratio;    // first dash: 10..13
            EXPECT_EQ(pixel(canvas, x, 14).rgb(), white.rgb()) << ratio;  // gap: 13..15
            EXPECT_EQ(pixel(canvas, x, 16).rgb(), red.rgb()) << ratio;    // second dash: 15..18
            EXPECT_EQ(pixel(canvas, x, 31).rgb(), white.rgb()) << ratio;  // past the line's end
        }
        EXPECT_EQ(pixel(canvas, 35, 35).rgb(), red.rgb()) << ratio;
        EXPECT_EQ(pixel(canvas, 52, 35).rgb(), red.rgb()) << ratio;
        EXPECT_EQ(pixel(canvas, 45, 35).rgb(), white.rgb()) << ratio;  // between the two rectangles
        EXPECT_EQ(pixel(canvas, 35, 15).rgb(), white.rgb()) << ratio;  // where they stood before the offset
        EXPECT_EQ(pixel(canvas, 75, 60).rgb(), blue.rgb()) << ratio;
        EXPECT_EQ(pixel(canvas, 89.5, 50.5).rgb(), white.rgb()) << ratio;  // a corner cut round
        EXPECT_EQ(pixel(canvas, 55, 60).rgb(), white.rgb()) << ratio;      // left of the clip
    }
}

}  // namespace
}  // namespace velmorant
