// The band, its chips, the rail and the return-to-live sheet over the real model and engine
// coordinator recording the test pattern with the delay on air: Hold and Resume flip the button
// and the delay's state, the Input chip arms a take, and Catch Up at 110 % starts a return that
// the sheet's running face follows until Stay Delayed stops it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ReplayFixture.h"
#include "capture/MockCaptureProvider.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/BandModelWatch.h"
#include "ui/delay/BracketBand.h"
#include "ui/delay/DeckButton.h"
#include "ui/delay/ProgramBusRow.h"
#include "ui/delay/ReturnToLiveSheet.h"
#include "ui/delay/SafetyRail.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

const FrameRate fps25{1, 25};

class DelayBandEndToEndTest : public test::ReplayFixture {
protected:
    bool stepUntil(const std::function<bool()>& done) { return stepStatusAndDelayUntil(done); }
    std::string delayStatus() {
        const ProgramDelayStatus delay = state->programDelay();
        std::ostringstream text;
        text << "delay " << delay.state.displayWord() << ", " << delay.delayFrames << " of "
             << delay.configuredDelayFrames << " frames late, alerts " << ::testing::PrintToString(alertTitles());
        return text.str();
    }
};

TEST_F(DelayBandEndToEndTest, HoldResumeArmAndCatchUpOverTheRealEngines) {
    AppSettings& settings = state->settings();
    const auto pattern = state->mockProvider->patternDevice();
    settings.programDelayEnabled.set(true);
    settings.programStartsWhenBuilt.set(true);
    settings.programDelaySeconds.set(2);
    settings.minimumSafetySeconds.set(1);
    settings.delayChangesBySpeed.set(false);
    const CaptureConfiguration configuration = selectPatternInput(fps25);
    build();
    state->services.forceSet(coordinator);
    executor.drain();

    BracketBand band(*state);
    band.resize(1400, band.sizeHint().height());
    SafetyRail rail(*state, *state, *state, state->delayEditsModel, state->settings(), state->mediaModel,
                    bandModelWatch(*state));
    coordinator->startCapture(pattern->info().id, configuration);
    ASSERT_TRUE(stepUntil([&] {
        return state->programDelay().state == ProgramDelayState::onAir() && !state->isDelayBuilding();
    })) << delayStatus();
    state->program.mutate([](ProgramStatus& status) { status.outputWindowShowing = true; });
    EXPECT_EQ(band.leaveButton()->text(), "Return to Live\u2026");
    EXPECT_TRUE(rail.controls()->isEnabled());

    // Hold, then Resume.
    DeckButton* hold = rail.holdButton();
    EXPECT_EQ(hold->text(), "Hold");
    hold->click();
    ASSERT_TRUE(stepUntil([&] { return state->programDelay().state == ProgramDelayState::hold(HoldReason::operatorPause); }))
        << delayStatus();
    EXPECT_EQ(hold->text(), "Resume");
    hold->click();
    ASSERT_TRUE(stepUntil([&] { return state->programDelay().state == ProgramDelayState::onAir(); })) << delayStatus();
    EXPECT_EQ(hold->text(), "Hold");

    // The Input chip arms a take while the delay runs.
    BusButton* input = band.busRow()->chip(ProgramSource::live);
    ASSERT_NE(input, nullptr);
    input->click();
    EXPECT_EQ(state->streamsModel.pendingProgramSource(), ProgramSource::live);
    EXPECT_TRUE(input->model().isArmed);
    state->streamsModel.pendingProgramSource.set(std::nullopt);

    // Catch Up at 110 %: the return starts and the running face follows it.
    band.leaveButton()->click();
    ASSERT_TRUE(state->delayEditsModel.isReturnToLiveSheetPresented());
    ReturnToLiveSheet sheet(*state, *state, *state, state->delayEditsModel, state->clocks, state->settings(),
                            bandModelWatch(*state), &band);
    ASSERT_TRUE(sheet.catchUpButton()->isEnabled()) << delayStatus();
    sheet.speedPicker()->setCurrentIndex(2);
    sheet.catchUpButton()->click();
    ASSERT_TRUE(stepUntil([&] { return state->delayEditsModel.returnToLiveProgress().has_value(); })) << delayStatus();
    EXPECT_TRUE(sheet.showsRunning());
    const std::string running = sheet.runningText()->text().toStdString();
    EXPECT_TRUE(running == "Catching up at 110 %: Program plays a little faster and pauses shorten." ||
                running == "Program is half a second behind Live and switches to the input at the next pause.")
        << running;
    EXPECT_EQ(band.leaveButton()->text(), "Stay Delayed");

    sheet.stopButton()->click();
    ASSERT_TRUE(stepUntil([&] { return !state->delayEditsModel.returnToLiveProgress().has_value(); })) << delayStatus();
    EXPECT_FALSE(sheet.showsRunning());
    EXPECT_EQ(state->program().source, ProgramSource::editedDelay);
}

}  // namespace
}  // namespace velmorant
