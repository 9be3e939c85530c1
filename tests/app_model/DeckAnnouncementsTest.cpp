// The deck's spoken lines fed from the model: each change of Program's source, tally, safety and
// alerts reaches the announcer once, never the values present when the deck appears, and the
// emergency line names what viewers still see.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/DeckAnnouncements.h"
#include "control/DeckCue.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

// Holds a model with a running delay on Program and collects the spoken lines in a vector. SetUp
// does not create the announcer; a test calls start() once the values that must stay unspoken are
// in place.
class DeckAnnouncementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // DeckCue is one shared object for the whole process, so it is reset before and after each
        // test to keep marks from passing into the next.
        DeckCue::shared().reset();
        state = test::makeState();
        state->settings().programDelayEnabled.set(true);
        setSource(ProgramSource::editedDelay);
        setDelay(ProgramDelayState::onAir());
    }
    void TearDown() override { DeckCue::shared().reset(); }

    void start() {
        // When called again, the new announcer is built before the old one is destroyed. The clock
        // is handed in as a function that reads now, so time moves only when wait() is called.
        announcements = std::make_unique<DeckAnnouncements>(*state, timers, [this] { return now; });
    }
    void setSource(ProgramSource source) {
        state->program.mutate([&](ProgramStatus& status) { status.source = source; });
    }
    void setDelay(ProgramDelayState delay) {
        state->programDelay.mutate([&](ProgramDelayStatus& status) { status.state = delay; });
    }
    void wait(double seconds) {
        // The clock moves before the timers run, so a callback fired by advance already reads the
        // new time.
        now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
        timers.advance(seconds);
    }

    ManualScheduler timers;
    std::chrono::steady_clock::time_point now{};
    std::unique_ptr<AppState> state;
    std::vector<std::string> spoken;
    test::SpokenLines speaking{spoken};
    // Declared last and so destroyed first, while the model and the scheduler it was given still
    // exist.
    std::unique_ptr<DeckAnnouncements> announcements;
};

TEST_F(DeckAnnouncementsTest, SpeaksChangesButNotTheValuesPresentAtStart) {
    setDelay(ProgramDelayState::hold(HoldReason::operatorPause));
    state->alertsModel.alerts.set({OperatorAlert::make(OperatorAlert::Severity::warning, "Disk slow", "")});
    start();
    EXPECT_TRUE(spoken.empty());

    setDelay(ProgramDelayState::onAir());
    // The same hold that was present at the start is spoken now, because it comes as a change from
    // on air. Going on air in between adds no line.
    setDelay(ProgramDelayState::hold(HoldReason::operatorPause));
    EXPECT_EQ(spoken, (std::vector<std::string>{"Program on hold."}));

    spoken.clear();
    wait(5);
    setSource(ProgramSource::live);
    EXPECT_EQ(spoken, (std::vector<std::string>{"Input on Program, bypassing the delay."}));
}

TEST_F(DeckAnnouncementsTest, EmergencyLineNamesWhatViewersStillSee) {
    struct Case {
        ProgramSource source;
        const char* expected;
    };
    const Case cases[] = {
        {ProgramSource::editedDelay, "Emergency cut. Program held."},
        {ProgramSource::replay,
         "Emergency cut. Only the delayed program is held; viewers still see Vazaro. Back to Delay (Ctrl+L)."},
    };
    for (const Case& c : cases) {
        setSource(c.source);
        // Cleared before start(), so that setting it to true below is a change in the second case
        // too, where the first case left it active.
        state->delayEditsModel.isEmergencyActive.set(false);
        start();
        // Drops what the previous announcer may have said while the case was being set up.
        spoken.clear();
        state->delayEditsModel.isEmergencyActive.set(true);
        EXPECT_EQ(spoken, (std::vector<std::string>{c.expected}));
    }
}

TEST_F(DeckAnnouncementsTest, SafetyHoldIsSpokenOnlyOnceItHasSettled) {
    start();
    // The hold begins and ends with no time passing, so even two seconds later nothing may be said
    // about it.
    setDelay(ProgramDelayState::hold(HoldReason::safety));
    setDelay(ProgramDelayState::onAir());
    wait(2);
    EXPECT_TRUE(spoken.empty()) << "a hold that passed within the second says nothing";

    setDelay(ProgramDelayState::hold(HoldReason::safety));
    // One full second of unbroken hold is enough for the line.
    wait(1);
    EXPECT_EQ(spoken, (std::vector<std::string>{"Program holding for safety."}));
}

TEST_F(DeckAnnouncementsTest, NewWarningAlertsAreSpokenOnceWithTheirDetail) {
    start();
    const auto alert = OperatorAlert::make(OperatorAlert::Severity::warning, "Disk slow", "Writes fall behind.");
    state->alertsModel.alerts.set({alert});
    // The list now holds the known warning and a new info alert. The warning is not repeated and
    // the info alert is not spoken, so one line remains.
    state->alertsModel.alerts.set({alert, OperatorAlert::make(OperatorAlert::Severity::info, "Saved", "")});
    EXPECT_EQ(spoken, (std::vector<std::string>{"Disk slow. Writes fall behind."}));
}

TEST_F(DeckAnnouncementsTest, AlertsAreSpokenInTheWordsTheOperatorReads) {
    start();
    // The capitals become an ordinary sentence, and the Media section is spoken as the Media
    // inspector with its shortcut.
    state->alertsModel.alerts.set(
        {OperatorAlert::make(OperatorAlert::Severity::warning, "NOTHING TO PLAY", "Add media in the Media section.")});
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_EQ(spoken[0], "Nothing to play. Add media in the Media inspector (Ctrl+Alt+2).");
}

}  // namespace
}  // namespace velmorant
