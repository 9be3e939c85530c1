// The window picker: the menu's rows and where a choice goes, and the probe that keeps the
// button still while the reading is.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "TimelineTestModel.h"
#include "ui/timeline/TimelineWindowPicker.h"

namespace velmorant {
namespace {

using Picker = TimelineWindowPicker;

class TimelineWindowPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineStatus engine = model->engine();
        engine.frameRate = FrameRate{1, 30};
        model->engine.set(engine);
        AppState& app = *model;
        picker = std::make_unique<Picker>(
            app.delayEditsModel, app, app, app.replayModel, app.settings(), app.clocks,
            [&app] { return app.footage().frameRate; },
            Picker::Actions{[this](double seconds) { windows.push_back(seconds); }, [this] { ++fits; }});
    }
    void setDelayFrames(int64_t frames) {
        ClocksSnapshot next = model->clocks.snapshot();
        next.delayFrames = frames;
        model->clocks.apply(next);
    }

    test::FakeAppState model;
    std::vector<double> windows;
    int fits = 0;
    std::unique_ptr<Picker> picker;
};

TEST_F(TimelineWindowPickerTest, choicesGoToTheNavigator) {
    model->delayEditsModel.timelineZoomSeconds.set(45);
    EXPECT_EQ(picker->text(), "1 min");
    ASSERT_NE(picker->action(60), nullptr);
    EXPECT_TRUE(picker->action(60)->isChecked());
    EXPECT_EQ(picker->toolTip(),
              "Timeline Window. Zoom with Ctrl+- and Ctrl+= or pinch; Fit Buffer shows all the footage held.");

    picker->action(Picker::fitBufferTag)->trigger();
    EXPECT_EQ(fits, 1);
    EXPECT_TRUE(windows.empty());
    picker->action(30)->trigger();
    EXPECT_EQ(windows, std::vector<double>{30});
    EXPECT_EQ(fits, 1);
    // The check stays with the reading until the model changes.
    EXPECT_TRUE(picker->action(60)->isChecked());
    EXPECT_FALSE(picker->action(30)->isChecked());
}

TEST_F(TimelineWindowPickerTest, upNextBeyondThePresetsShowsItsOwnDisabledRow) {
    picker->setMode(TimelineFramingMode::upNext);
    setDelayFrames(300);
    EXPECT_EQ(picker->text(), "10 s");
    EXPECT_EQ(picker->action(Picker::upNextTag), nullptr);

    // A delay whose Up Next span is 1900 s.
    setDelayFrames(int64_t(1900 * 30 / 1.08));
    const Picker::Shown reading = picker->reading();
    ASSERT_TRUE(reading.beyond);
    QAction* row = picker->action(Picker::upNextTag);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isEnabled());
    EXPECT_TRUE(row->isChecked());
    EXPECT_EQ(row->text(), picker->text());
    EXPECT_TRUE(picker->text().startsWith("Up Next · "));
    row->trigger();
    EXPECT_TRUE(windows.empty());
    EXPECT_EQ(fits, 0);
}

TEST_F(TimelineWindowPickerTest, aSteadyReadingLeavesTheButtonAloneAndReturningReadsAfresh) {
    picker->setMode(TimelineFramingMode::upNext);
    setDelayFrames(300);
    const int updates = picker->updates();
    // Ticks that move the delay by a frame or two keep the rounded reading.
    for (int64_t frames : {301, 302, 301, 300, 302}) {
        setDelayFrames(frames);
        model->programDelay.forceSet(model->programDelay());
    }
    EXPECT_EQ(picker->updates(), updates);
    EXPECT_EQ(picker->text(), "10 s");

    // Leaving Up Next forgets the cached reading; coming back reads the delay of that moment.
    picker->setMode(TimelineFramingMode::custom);
    EXPECT_FALSE(picker->upNextShown());
    setDelayFrames(1200);
    picker->setMode(TimelineFramingMode::upNext);
    const double upNext = Picker::upNextSeconds(model->footage().frameRate, model->clocks, *model, model->settings());
    EXPECT_EQ(picker->reading(), Picker::shown(upNext, true));
    EXPECT_EQ(picker->text(), "1 min");
}

}  // namespace
}  // namespace velmorant
