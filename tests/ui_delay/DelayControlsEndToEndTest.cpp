// The delay controls over the real model and engine coordinator recording the test pattern at
// 29.97: the switch builds a 2 s delay that the metrics line follows from building to running,
// and a raise typed in the popover that would freeze Program asks first, changes nothing when
// cancelled and, confirmed, becomes the delay engine's target.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <QTest>

#include "ReplayFixture.h"
#include "capture/MockCaptureProvider.h"
#include "settings/AppSettings.h"
#include "ui/delay/DelayMetricsViews.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/delay/DelayPopover.h"
#include "ui/delay/DelayQuestion.h"
#include "ui/delay/DelaySwitch.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

const FrameRate fps2997{1001, 30000};

class DelayControlsEndToEndTest : public test::ReplayFixture {
protected:
    bool stepUntil(const std::function<bool()>& done) { return stepStatusAndDelayUntil(done); }
    /// The delay engine's own target, in frames.
    int64_t engineTarget() {
        settle();
        return coordinator->delayEngine()->status().configuredDelayFrames;
    }
    /// What the model and the line know of the delay, for a failure message.
    std::string delayStatus(const DelayMetricsLine& line) {
        const ProgramDelayStatus delay = state->programDelay();
        std::ostringstream text;
        text << "delay " << delay.state.displayWord() << ", " << delay.delayFrames << " of "
             << delay.configuredDelayFrames << " frames late, line \"" << line.shown() << "\", alerts "
             << ::testing::PrintToString(alertTitles());
        return text.str();
    }
};

TEST_F(DelayControlsEndToEndTest, TheSwitchBuildsTheDelayAndARaiseThatFreezesProgramIsAskedFirst) {
    AppSettings& settings = state->settings();
    const auto pattern = state->mockProvider->patternDevice();
    settings.programDelayEnabled.set(false);
    settings.programStartsWhenBuilt.set(true);
    settings.programDelaySeconds.set(2);
    settings.minimumSafetySeconds.set(1);
    // A raise by up to a minute would otherwise play Program slower instead of freezing it.
    settings.delayChangesBySpeed.set(false);
    const CaptureConfiguration configuration = selectPatternInput(fps2997);
    build();
    state->services.forceSet(coordinator);
    executor.drain();

    DelaySwitch toggle(delaySwitchFeed(*state));
    DelayMetricsLine line(delayMetricsFeed(*state));
    line.resize(600, line.sizeHint().height());
    DelayPopover popover(*state, true, {});
    ASSERT_FALSE(toggle.isChecked());

    // Turned on before the recording starts (so the delay cannot reach back into footage
    // recorded earlier) and off air, the switch asks nothing; the recording then builds it.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(toggle.onQuestion(), nullptr);
    EXPECT_TRUE(settings.programDelayEnabled());
    EXPECT_TRUE(toggle.isChecked());
    coordinator->startCapture(pattern->info().id, configuration);
    ASSERT_TRUE(stepUntil([&] { return line.shown().rfind("Building ", 0) == 0; })) << delayStatus(line);
    EXPECT_NE(line.shown().find(" of 2 s"), std::string::npos) << line.shown();

    // Built: the delay runs on Program and the line shows its target.
    ASSERT_TRUE(stepUntil([&] {
        return state->programDelay().state == ProgramDelayState::onAir() && !state->isDelayBuilding() &&
               line.shown().rfind("Target 2 s", 0) == 0;
    })) << delayStatus(line);
    EXPECT_EQ(state->program().source, ProgramSource::editedDelay);
    const int64_t twoSeconds = fps2997.frames(2);
    ASSERT_EQ(engineTarget(), twoSeconds);

    // Viewers see Program (the coordinator publishes the output window's state from its own
    // settings; here it is stated for the question).
    state->program.mutate([](ProgramStatus& status) { status.outputWindowShowing = true; });
    ASSERT_TRUE(state->delayRaiseFreezeSeconds(45));

    QTest::keyClicks(popover.customField(), "0:45");
    QTest::keyClick(popover.customField(), Qt::Key_Return);
    QMessageBox* question = popover.change().question();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text().toStdString().rfind("Freeze what viewers see for ", 0), 0u)
        << question->text().toStdString();
    EXPECT_EQ(settings.programDelaySeconds(), 2);
    EXPECT_EQ(engineTarget(), twoSeconds);

    QAbstractButton* cancel = questionButton(question, "Cancel");
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    executor.drain();
    EXPECT_EQ(settings.programDelaySeconds(), 2);
    EXPECT_EQ(engineTarget(), twoSeconds);
    EXPECT_FALSE(popover.note());

    // Asked again and confirmed: the model's setting and then the engine's target.
    QTest::keyClicks(popover.customField(), "0:45");
    QTest::keyClick(popover.customField(), Qt::Key_Return);
    ASSERT_NE(popover.change().question(), nullptr);
    QAbstractButton* raise = questionButton(popover.change().question(), "Raise Delay");
    ASSERT_NE(raise, nullptr);
    raise->click();
    EXPECT_EQ(settings.programDelaySeconds(), 45);
    const int64_t fortyFiveSeconds = fps2997.frames(45);
    EXPECT_TRUE(stepUntil([&] { return engineTarget() == fortyFiveSeconds; }))
        << engineTarget() << " frames, " << delayStatus(line);
    // The line names the new target (while the extra time records, as the build's goal).
    EXPECT_TRUE(stepUntil([&] { return line.shown().find("45 s") != std::string::npos; })) << delayStatus(line);
}

}  // namespace
}  // namespace velmorant
