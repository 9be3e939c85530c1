// The window picker: the Up Next span for the delay, the reading shown, the menu's rows and
// where a choice goes, and the probe that keeps the button still while the reading is.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "TimelineTestModel.h"
#include "ui/timeline/TimelineWindowPicker.h"

namespace velmorant {
namespace {

using Picker = TimelineWindowPicker;

TEST(TimelineWindowPickerRules, upNextSpanForTheDelay) {
    const FrameRate rate30{1, 30};
    EXPECT_NEAR(Picker::upNextSeconds({rate30, 300, false}), 12.3, 1e-9);
    EXPECT_NEAR(Picker::upNextSeconds({rate30, 1200, true}), 41.2, 1e-9);
    // Building with a short delay: at least the 10-second minimum.
    EXPECT_NEAR(Picker::upNextSeconds({rate30, 30, true}), 10.0, 1e-9);
    // A negative delay counts as none.
    EXPECT_NEAR(Picker::upNextSeconds({rate30, -50, false}), Picker::upNextSeconds({rate30, 0, false}), 1e-9);
}

TEST(TimelineWindowPickerRules, readingAndLabel) {
    struct Case {
        double seconds;
        bool upNext;
        Picker::Shown shown;
        std::string label;
    };
    const std::vector<Case> cases{
        {45, false, {false, 60, 45}, "1 min"},
        {20, false, {false, 30, 20}, "30 s"},
        {12.3, true, {false, 10, 12}, "10 s"},
        {0, false, {false, 5, 0}, "5 s"},
        {-3, false, {false, 5, 0}, "5 s"},
        {1836, true, {false, 1800, 1836}, "30 min"},
        {1837, true, {true, 1800, 1837}, "Up Next · 30:37"},
        {1900, true, {true, 1800, 1900}, "Up Next · 31:40"},
        {1900, false, {false, 1800, 1900}, "30 min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + (c.upNext ? " up next" : ""));
        EXPECT_EQ(Picker::shown(c.seconds, c.upNext), c.shown);
        EXPECT_EQ(Picker::label(c.shown), c.label);
    }
    std::vector<std::string> labels;
    for (double level : Picker::levels) labels.push_back(Picker::presetLabel(level));
    EXPECT_EQ(labels, (std::vector<std::string>{"5 s", "10 s", "30 s", "1 min", "2 min", "5 min", "10 min", "15 min", "30 min"}));
}

class TimelineWindowPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineStatus engine = model->engine();
        engine.frameRate = FrameRate{1, 30};
        model->engine.set(engine);
        picker = std::make_unique<Picker>(
            *model, Picker::Actions{[this](double seconds) { windows.push_back(seconds); }, [this] { ++fits; }});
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
    EXPECT_EQ(picker->reading(), Picker::shown(Picker::upNextSeconds(*model), true));
    EXPECT_EQ(picker->text(), "1 min");
}

}  // namespace
}  // namespace velmorant
