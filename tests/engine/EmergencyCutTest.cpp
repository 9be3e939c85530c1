// The emergency cut of the delayed Program: the fallback it shows, resuming from it, and the
// clean-up of an emergency that outlived its recording.
#include <gtest/gtest.h>

#include "ReplayFixture.h"
#include "program/ProgramClock.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

class EmergencyCutTest : public test::ReplayFixture {
protected:
    void buildWithDelay() {
        state->settings().programDelayEnabled.set(true);
        // Armed to wait for Go To Program, so that a resumed delay waits again.
        state->settings().programStartsWhenBuilt.set(false);
        build();
        startSeries(FrameRate{1001, 30000});
    }
    ProgramDelayState delayState() {
        settle();
        return coordinator->delayEngine()->status().state;
    }
    std::optional<ProgramSlate> slate() { return coordinator->programClock()->slate(); }
};

TEST_F(EmergencyCutTest, EachFallbackHoldsProgramAndSaysWhatItShows) {
    struct Case {
        const char* name;
        EmergencyFallback fallback;
        std::optional<ProgramSlate> slate;
        std::string logLine;
        bool unavailableNotice;
    };
    const Case cases[] = {
        {"freeze", EmergencyFallback::freezeLastFrame(), std::nullopt,
         "EMERGENCY CUT \u2014 fallback: Freeze last clean frame", false},
        {"black", EmergencyFallback::black(), ProgramSlate::black, "EMERGENCY CUT \u2014 fallback: Black", false},
        // The media is not in the library: Program stays on the held frame, and the operator
        // is told that the media did not play.
        {"offline media", EmergencyFallback::media(Uuid::random()), std::nullopt,
         "EMERGENCY CUT \u2014 fallback: Holding media", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->settings().emergencyFallback.set(c.fallback);
        buildWithDelay();
        state->alertsModel.alerts.set({});
        test::LogCapture log;
        coordinator->emergencyCut();
        EXPECT_TRUE(state->delayEditsModel.isEmergencyActive());
        EXPECT_EQ(delayState(), ProgramDelayState::hold(HoldReason::emergency));
        EXPECT_EQ(slate(), c.slate);
        EXPECT_EQ(bus().current(), ProgramSource::editedDelay);
        EXPECT_FALSE(coordinator->emergencyMediaPlaylist());
        EXPECT_TRUE(log.contains(c.logLine));
        EXPECT_EQ(log.contains("Emergency media unavailable: holding the last frame"), c.unavailableNotice);
        std::vector<std::string> alerts{"EMERGENCY CUT"};
        if (c.unavailableNotice) alerts.push_back("Emergency media unavailable");
        EXPECT_EQ(alertTitles(), alerts);
        EXPECT_EQ(state->alertsModel.alerts().front().detail, "Program is held. Remove the problem section, then RESUME.");

        coordinator->clearEmergency();
        EXPECT_FALSE(state->delayEditsModel.isEmergencyActive());
        EXPECT_FALSE(slate());
        // Resumed: the armed delay waits for its frames again.
        EXPECT_EQ(delayState(), ProgramDelayState::hold(HoldReason::waitingForFrames));
        EXPECT_EQ(bus().current(), ProgramSource::editedDelay);
        coordinator.reset();
    }
}

TEST_F(EmergencyCutTest, WithoutADelayNothingHappens) {
    build();
    test::LogCapture log;
    coordinator->emergencyCut();
    EXPECT_FALSE(state->delayEditsModel.isEmergencyActive());
    EXPECT_TRUE(state->alertsModel.alerts().empty());
    EXPECT_FALSE(log.contains("EMERGENCY CUT \u2014 fallback: Freeze last clean frame"));
}

TEST_F(EmergencyCutTest, AStaleEmergencyEndsWithANewRecordingWithoutResuming) {
    state->settings().emergencyFallback.set(EmergencyFallback::black());
    buildWithDelay();
    coordinator->emergencyCut();
    ASSERT_EQ(slate(), ProgramSlate::black);
    test::LogCapture log;
    startSeries(FrameRate{1001, 60000});
    EXPECT_FALSE(state->delayEditsModel.isEmergencyActive());
    EXPECT_FALSE(slate());
    EXPECT_TRUE(log.contains("The Emergency Cut ended with its recording: Program shows the bus again"));
    // The new channel's delay starts afresh; it is not the held one resumed.
    EXPECT_EQ(delayState(), ProgramDelayState::hold(HoldReason::waitingForFrames));

    // Nothing left over: nothing happens and nothing is said.
    test::LogCapture quiet;
    coordinator->endStaleEmergency();
    EXPECT_FALSE(quiet.contains("The Emergency Cut ended with its recording: Program shows the bus again"));
}

}  // namespace
}  // namespace velmorant
