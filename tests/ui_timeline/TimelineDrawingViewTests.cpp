#include <gtest/gtest.h>

#include <optional>

#include <QApplication>

#include "TimelinePaintScene.h"
#include "TimelineTestModel.h"
#include "support/TestSupport.h"
#include "ui/timeline/TimelineDrawingView.h"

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
