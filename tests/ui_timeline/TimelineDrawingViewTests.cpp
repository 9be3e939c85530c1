/*
 * Checks how often a shown view repaints, which pixels a changed drawing touches, and what name
 * the view gives to assistive tools. Scenes built by sceneOf go either to the view with a
 * signature, or into draw lists painted straight onto images. The view's paints arrive through the
 * event loop, so the first test pumps events before it reads a count; the image test needs no
 * window.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "TimelinePaintScene.h"
#include "TimelineTestModel.h"
#include "support/TestSupport.h"
#include "ui/timeline/TimelineDrawingView.h"
#include "ui/timeline/model/TimelineDrawDamage.h"

namespace velmorant {
namespace {

using test::paintRate;
using test::sceneOf;

TEST(TimelineDrawingView, paintsOncePerAdmittedDrawingAndNotOnTicksThatMoveNothing) {
    TimelineDrawingView view;
    view.resize(1028, 190);
    view.show();
    TimelineSceneInputs in;
    in.frameRate = paintRate;
    in.availableRange = FrameRange{0, 1000};
    in.liveFrame = 500;
    // Several rounds, since handling one event can post another, and a count read too early could
    // miss a queued paint.
    const auto settle = [&] {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };
    TimelineScene s = sceneOf(in, 1028);
    view.evaluate(s, 0, signature(s, in, {}));
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return view.paintCount() >= 1;
    }));
    settle();
    const int64_t painted = view.paintCount();
    for (int tick = 0; tick < 20; ++tick) {
        view.evaluate(s, 0, signature(s, in, {}));
        settle();
    }
    EXPECT_EQ(view.paintCount(), painted);
    EXPECT_EQ(view.token(), 1);

    in.liveFrame = 510;  // ten points on: a new drawing, one more paint
    s = sceneOf(in, 1028);
    view.evaluate(s, 0, signature(s, in, {}));
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return view.paintCount() > painted;
    }));
    EXPECT_EQ(view.token(), 2);
}

TEST(TimelineDrawingView, aMovedLiveHeadRepaintsOnlyWhereTheDrawingChanged) {
    TimelineSceneInputs in;
    in.frameRate = paintRate;
    in.availableRange = FrameRange{0, 1000};
    in.liveFrame = 500;
    TimelineDrawCache cache;
    const auto listOf = [&](const TimelineSceneInputs& inputs) {
        const TimelineScene scene = sceneOf(inputs, 1028);
        return std::pair(scene.size, TimelineRenderer(scene, cache, {}, fontMeasure()).draw());
    };
    const auto paint = [](QImage& image, const TimelineDrawList& list, const QRegion* damage) {
        QPainter painter(&image);
        // The clip follows the region's exact shape; the area passed to paintTimeline is its
        // bounding box, which may span gaps between separate rectangles.
        if (damage) painter.setClipRegion(*damage);
        const QRectF area = damage ? QRectF(damage->boundingRect()) : QRectF(image.rect());
        paintTimeline(painter, list, nullptr, &area);
    };
    const auto [size, before] = listOf(in);
    struct Case {
        const char* what;
        int64_t live;
        bool partial;  // a head that moved a little repaints a part of the canvas
    };
    for (const Case& c : {Case{"ten points on", 510, true}, Case{"one point on", 501, true}, Case{"far on", 900, false}}) {
        SCOPED_TRACE(c.what);
        TimelineSceneInputs moved = in;
        moved.liveFrame = c.live;
        const auto [_, after] = listOf(moved);
        const QRegion damage = timelineDamage(before, after);
        ASSERT_FALSE(damage.isEmpty());
        const QSize pixels = size.toSize();
        // The canvas is 1028 pixels wide, so a small move must damage a span under 514. The move
        // to 900 has no such limit.
        if (c.partial) EXPECT_LT(damage.boundingRect().width(), pixels.width() / 2) << "not the whole canvas";
        // The old drawing with the damaged area painted again is the new drawing, pixel for pixel.
        QImage whole(pixels, QImage::Format_ARGB32_Premultiplied), patched(pixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so both start black; otherwise they could
        // differ where nothing was drawn.
        whole.fill(Qt::black);
        patched.fill(Qt::black);
        paint(whole, after, nullptr);
        paint(patched, before, nullptr);
        // A changed pixel missing from the damage would keep the old drawing here and break the
        // equality.
        paint(patched, after, &damage);
        EXPECT_TRUE(patched == whole);
    }
    EXPECT_TRUE(timelineDamage(before, before).isEmpty());
}

TEST(TimelineDrawingView, itsAccessibleNameCarriesThePaintedLiveHeadsWords) {
    struct Case {
        std::optional<int64_t> live;
        bool paused;
        const char* name;
    };
    const Case cases[] = {
        {500, false, "Timeline, Live \u00b7 REC"},
        {500, true, "Timeline, Live \u00b7 not recorded"},
        {std::nullopt, false, "Timeline"},
    };
    // One view, never shown, takes the cases in turn: the name has to follow evaluate without a
    // paint, and the last case must drop the live words set before it.
    TimelineDrawingView view;
    for (const Case& c : cases) {
        TimelineSceneInputs in;
        in.frameRate = paintRate;
        in.availableRange = FrameRange{0, 1000};
        in.liveFrame = c.live;
        in.recordingPaused = c.paused;
        const TimelineScene s = sceneOf(in, 1028);
        view.evaluate(s, 0, signature(s, in, {}));
        EXPECT_EQ(view.accessibleName().toStdString(), c.name);
    }
}

}  // namespace
}  // namespace velmorant
