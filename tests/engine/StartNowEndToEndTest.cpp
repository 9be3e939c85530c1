// Start Now over the real engine coordinator: an armed delay that has recorded past its length
// goes on air as far behind live as was recorded (whole seconds), that becomes the configured
// delay, and the engine does not freeze Program to grow it again.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "ReplayFixture.h"
#include "app/AppServices.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

class StartNowEndToEndTest : public test::ReplayFixture {
protected:
    std::string delayStatus() {
        const ProgramDelayStatus delay = state->programDelay();
        std::ostringstream text;
        text << "delay " << delay.state.displayWord() << ", " << delay.delayFrames << " of "
             << delay.configuredDelayFrames << " frames late, configured " << state->settings().programDelaySeconds()
             << " s";
        return text.str();
    }
    void startNowPastTheLength(FrameRate rate);
};

// Armed and ready, then recorded on past its length: Start Now goes with the whole seconds built.
void StartNowEndToEndTest::startNowPastTheLength(FrameRate rate) {
    AppSettings& settings = state->settings();
    settings.programDelayEnabled.set(true);
    settings.programStartsWhenBuilt.set(false);
    settings.programDelaySeconds.set(2);
    settings.minimumSafetySeconds.set(1);
    const CaptureConfiguration configuration = selectPatternInput(rate);
    build();
    state->services.forceSet(coordinator);
    coordinator->startCapture(*settings.selectedDeviceID(), configuration);

    ASSERT_TRUE(stepStatusAndDelayUntil([&] {
        const auto build = state->delayFigures().delayBuild();
        return state->programDelay().readyForGo && build && build->built >= 3.2;
    })) << delayStatus();
    const double built = std::floor(state->delayFigures().delayBuild()->built);
    state->startDelayNow();

    ASSERT_TRUE(stepStatusAndDelayUntil([&] { return state->programDelay().state == ProgramDelayState::onAir(); }))
        << delayStatus();
    EXPECT_EQ(settings.programDelaySeconds(), built);
    // On air at what was built, and it stays so: no freeze to grow the delay back.
    for (int i = 0; i < 30; ++i) {
        stepStatusAndDelay();
        ASSERT_EQ(state->programDelay().state, ProgramDelayState::onAir()) << delayStatus();
    }
    EXPECT_NEAR(double(state->programDelay().delayFrames) / rate.fps(), built, 0.25) << delayStatus();
    coordinator->stopCapture();
    settle();
}

TEST_F(StartNowEndToEndTest, AnArmedDelayPastItsLengthGoesOnAirWithWhatWasBuiltAt5994) {
    startNowPastTheLength(FrameRate{1001, 60000});
}

TEST_F(StartNowEndToEndTest, AnArmedDelayPastItsLengthGoesOnAirWithWhatWasBuiltAt2997) {
    startNowPastTheLength(FrameRate{1001, 30000});
}

}  // namespace
}  // namespace velmorant
