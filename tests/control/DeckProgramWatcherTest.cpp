/*
 * Runs the DeckProgramWatcher against a fake model and a clock moved by hand, and checks when a
 * cued delay takes Program, when cue flags are dropped, and how the recording buffer is raised and
 * put back. A test changes the fake deck's values or the shared DeckCue flags, reports it through
 * change(), and reads the resulting calls, alerts and stored numbers. The watcher only queues work
 * when it is told of a change, so nothing happens until the clock is advanced, even by zero. Both
 * the watcher and DeckCue are process-wide, which is why TearDown stops the watcher. The menu
 * texts are checked without starting it.
 */
#include "control/DeckProgramWatcher.h"

#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "DeckFixture.h"
#include "control/DeckCue.h"

namespace velmorant::test {
namespace {

// Must stay in ascending order, since the buffer rule takes the first entry that is large enough.
// The last entry has to match largestBufferPreset().
constexpr double presets[] = {15, 30, 60, 120, 300, 600, 1800, 3600};

// The model around the fake deck: the figures the guard reads, a defaults suite in memory, and
// the model actions recorded into the deck's call list.
class FakeWatchModel final : public ProgramWatchModel {
public:
    DeckModel& deck() override { return fake; }
    std::optional<Uuid> seriesID() const override { return series; }
    double minimumSafetySeconds() const override { return minimumSafety; }
    double bufferDurationSeconds() const override { return buffer; }
    std::optional<double> runningDelaySeconds() const override { return running; }
    bool holdingPlaylistOnProgram() const override { return holdingOnProgram; }
    std::optional<TransitionStyle> holdingPlaylistTransition() const override { return holdingTransition; }
    // The buffer rule of the settings: five minutes over the delay, up to the next preset,
    // beyond them whole minutes; none when the buffer is two minutes longer than the delay.
    std::optional<double> guardedBufferSeconds(double forDelay, double current) const override {
        // A delay of 2000 s with a buffer of 1800 s is below 2120, so 2300 is needed and the
        // preset 3600 is returned. For 3500 s with 3600 s, 3800 is needed, no preset reaches it,
        // and the result is rounded up to 64 minutes, 3840. For 3400 s with 3600 s the limit is
        // 3520, so there is nothing to do. A buffer exactly 120 s over the delay also counts as
        // enough.
        if (current >= forDelay + 120) return std::nullopt;
        const double needed = forDelay + 300;
        for (double preset : presets)
            if (preset >= needed) return preset;
        return std::ceil(needed / 60) * 60;
    }
    double largestBufferPreset() const override { return 3600; }
    std::optional<double> storedDouble(std::string_view key) const override {
        const auto found = stored.find(std::string(key));
        return found == stored.end() ? std::nullopt : std::optional<double>(found->second);
    }
    // An empty value removes the key, so an empty map means that no raise is remembered. The tests
    // use stored.empty() in that sense.
    void storeDouble(std::string_view key, std::optional<double> value) override {
        if (value)
            stored[std::string(key)] = *value;
        else
            stored.erase(std::string(key));
    }
    std::optional<std::string> delayDiskAdvice(double) const override { return advice; }
    // Only records the request, with the seconds cut to a whole number, and returns the prepared
    // text. The buffer is not changed here, so a test that wants the alert sets guardText, and the
    // others see neither alert nor raise from it.
    std::optional<std::string> guardBufferForDelay(double seconds) override {
        fake.calls.push_back("guardBufferForDelay " + std::to_string(int(seconds)));
        return guardText;
    }
    void applyMinimumSafetyKeepingRunningDelay(double seconds) override {
        fake.calls.push_back("applyMinimumSafety " + std::to_string(int(seconds)));
    }
    void setBufferDuration(double seconds) override {
        fake.calls.push_back("setBufferDuration " + std::to_string(int(seconds)));
        // The new value is kept as well as recorded, because the watcher's next guard run reads it
        // back. After a raise from 1800 to 3600 for a delay of 2000 s the rule finds enough room
        // and asks for nothing more.
        buffer = seconds;
    }
    void dismissAlert(const Uuid& id) override {
        std::erase_if(fake.alerts, [&](const FakeAlert& alert) { return alert.id == id; });
    }
    void endStaleEmergency() override { fake.calls.push_back("endStaleEmergency"); }
    void clearEmergency() override { fake.calls.push_back("clearEmergency"); }

    FakeDeck fake;
    std::optional<Uuid> series;
    double minimumSafety = 5;
    double buffer = 1800;
    std::optional<double> running;
    bool holdingOnProgram = false;
    std::optional<TransitionStyle> holdingTransition;
    std::optional<std::string> advice;
    std::optional<std::string> guardText;
    std::map<std::string, double> stored;
};

class DeckProgramWatcherTest : public DeckTest {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        model = std::make_shared<FakeWatchModel>();
        // The common starting point is a 30 s delay that is still building, with 10 s of it ready,
        // while capture runs. A cue set in this state has to wait.
        deck().v.programDelayEnabled = true;
        deck().v.programDelaySeconds = 30;
        deck().v.captureRunning = true;
        deck().v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames);
        deck().v.delayBuild = DelayBuild{10, 30};
    }
    void TearDown() override {
        // Stopped first, while the clock and the rest of the base fixture still exist. If it kept
        // running, the next test's start() would get this watcher with its old model.
        DeckProgramWatcher::stop();
        DeckTest::TearDown();
    }
    FakeDeck& deck() { return model->fake; }
    DeckProgramWatcher& start() { return DeckProgramWatcher::start(model, clock); }
    /// Tells the watcher that the model changed, and lets the main loop turn.
    void change() {
        DeckProgramWatcher::current()->modelChanged();
        // Advancing by zero runs the queued work without letting time pass, so timed steps such as
        // the alert's dismissal are not brought forward.
        clock.advance(0);
    }
    std::vector<std::string> alertTitles() const {
        std::vector<std::string> titles;
        for (const FakeAlert& alert : model->fake.alerts) titles.push_back(alert.title);
        return titles;
    }

public:
    std::shared_ptr<FakeWatchModel> model;
};

TEST_F(DeckProgramWatcherTest, ACuedDelayTakesProgramWhenReadyAndSaysSoForFourSeconds) {
    start();
    // The delay is not ready, so the operator's choice becomes a cue instead of a switch: the flag
    // goes up and the source stays where it was.
    setProgramSourceManually(deck(), ProgramSource::editedDelay);
    EXPECT_TRUE(DeckCue::shared().delayCued());
    EXPECT_EQ(deck().v.programSource, ProgramSource::live) << "Program stays on the live input while it builds";
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Delay cued"});
    deck().alerts.clear();
    clock.advance(0);

    // Cleared so that the list below holds only what the watcher does once the delay is ready, and
    // not what the manual choice recorded.
    deck().calls.clear();
    deck().v.delayState = ProgramDelayState::onAir();
    deck().v.delayBuild.reset();
    change();
    EXPECT_EQ(deck().v.programSource, ProgramSource::editedDelay);
    EXPECT_EQ(deck().callsStarting("setProgramSource"),
              std::vector<std::string>{"setProgramSource " + std::to_string(int(ProgramSource::editedDelay)) + " configured"});
    EXPECT_FALSE(DeckCue::shared().delayCued());
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"Delay ready"});
    EXPECT_EQ(deck().alerts[0].detail, "Delay is on Program.");
    // 3.9 s and then 0.2 s put the two checks at 3.9 s and 4.1 s, one on either side of the limit.
    clock.advance(3.9);
    EXPECT_EQ(alertTitles().size(), 1u);
    clock.advance(0.2);
    EXPECT_TRUE(deck().alerts.empty()) << "dismissed after 4 s";
}

TEST_F(DeckProgramWatcherTest, TheHoldingPlaylistHandsOverWithItsOwnTransition) {
    deck().v.programSource = ProgramSource::media;
    model->holdingOnProgram = true;
    // A default style is enough, because the recorded call tells only whether a transition was
    // passed. It ends in "given" here and in "configured" in the test above, where no playlist was
    // holding Program.
    model->holdingTransition = TransitionStyle{};
    start();
    DeckCue::shared().delayCued.set(true);
    deck().v.delayState = ProgramDelayState::onAir();
    change();
    EXPECT_EQ(deck().callsStarting("setProgramSource"),
              std::vector<std::string>{"setProgramSource " + std::to_string(int(ProgramSource::editedDelay)) + " given"});
}

TEST_F(DeckProgramWatcherTest, ASettlingBuildHoldsTheCueUntilItClears) {
    start();
    DeckCue::shared().delayCued.set(true);
    DeckCue::shared().settlingBuild.set(true);
    deck().v.delayState = ProgramDelayState::onAir();
    change();
    EXPECT_TRUE(DeckCue::shared().delayCued()) << "not taken while settling";
    EXPECT_EQ(deck().v.programSource, ProgramSource::live);
    // No modelChanged() follows this line. The watcher must react to the DeckCue flag itself, or a
    // cue held back by a settling build would wait until the model happened to change.
    DeckCue::shared().settlingBuild.set(false);
    clock.advance(0);
    EXPECT_FALSE(DeckCue::shared().delayCued());
    EXPECT_EQ(deck().v.programSource, ProgramSource::editedDelay) << "taken at the change that cleared it";
}

TEST_F(DeckProgramWatcherTest, FlagsClearWithTheDelayTheCaptureAndAnOperatorHold) {
    DeckCue& cue = DeckCue::shared();
    start();
    cue.delayCued.set(true);
    cue.holdInterruptedBuild.set(true);
    cue.minimumOnlyChange.set(true);
    cue.delayChangePending.set(true);
    cue.settlingBuild.set(true);
    deck().v.delayState = ProgramDelayState::off();
    change();
    EXPECT_FALSE(cue.delayCued() || cue.holdInterruptedBuild() || cue.minimumOnlyChange() || cue.delayChangePending() ||
                 cue.settlingBuild());

    // The state has to leave off, and the watcher has to see that, before flags are set again.
    // Otherwise the clearing below could come from the delay being off and would say nothing about
    // the capture.
    deck().v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames);
    change();
    cue.delayCued.set(true);
    cue.holdInterruptedBuild.set(true);
    deck().v.captureRunning = false;
    change();
    EXPECT_FALSE(cue.delayCued()) << "capture stopped";
    EXPECT_FALSE(cue.holdInterruptedBuild());

    struct Case {
        const char* name;
        bool interrupted, pending, keeps;
    };
    // An operator's hold ends the cue unless something is going to resume the build: an
    // interrupted build or a waiting delay change each keeps it alone. Every pass first returns to
    // waitingForFrames and reports it, so that the move into operatorPause is a real change, and
    // sets both flags anew so that nothing is left from the pass before.
    for (const Case& c : {Case{"a plain hold", false, false, false}, Case{"an interrupted build", true, false, true},
                          Case{"a waiting change", false, true, true}}) {
        deck().v.captureRunning = true;
        deck().v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames);
        change();
        cue.delayCued.set(true);
        cue.holdInterruptedBuild.set(c.interrupted);
        cue.delayChangePending.set(c.pending);
        deck().v.delayState = ProgramDelayState::hold(HoldReason::operatorPause);
        change();
        EXPECT_EQ(cue.delayCued(), c.keeps) << c.name;
    }
}

TEST_F(DeckProgramWatcherTest, ProgramAndPreviewChangesDropWhatNoLongerMatches) {
    start();
    DeckCue& cue = DeckCue::shared();
    // A take armed for the replay while Preview shows it; Preview goes back to live.
    vazaroFocus(deck());
    deck().v.replay.mode = ProgramMode::replay;
    // Lets the watcher see the replay in Preview first, so that what follows is a change away from
    // it.
    change();
    deck().v.pendingProgramSource = ProgramSource::replay;
    deck().v.replay.mode = ProgramMode::live;
    deck().v.sidebarIsReplay = false;
    deck().v.sidebarIsDashboard = true;
    change();
    EXPECT_FALSE(deck().v.pendingProgramSource) << "armed for a source Preview left";

    deck().v.pendingProgramSource = ProgramSource::live;
    // The media cue is set and removed again before the watcher is told of anything. By then
    // Preview shows live, which is what the take is armed for, so the take stays.
    cueMedia(deck());
    deck().v.mediaPreviewCue.reset();
    change();
    EXPECT_EQ(deck().v.pendingProgramSource, ProgramSource::live) << "armed for what Preview shows";
    deck().v.pendingProgramSource.reset();

    cue.delayCued.set(true);
    deck().v.programSource = ProgramSource::media;
    change();
    EXPECT_TRUE(cue.delayCued()) << "media on Program keeps the cue";
    deck().v.programSource = ProgramSource::replay;
    change();
    EXPECT_FALSE(cue.delayCued()) << "the replay on Program ends it";

    cue.delayCued.set(true);
    // This function acts at once, without the watcher: no change() is needed after it. The number
    // is the count of playlist items, and only a count above zero ends the cue.
    dropDelayCueForManualPlaylist(deck().values(), 0);
    EXPECT_TRUE(cue.delayCued()) << "an empty playlist changes nothing";
    dropDelayCueForManualPlaylist(deck().values(), 3);
    EXPECT_FALSE(cue.delayCued());
}

TEST_F(DeckProgramWatcherTest, MenuTexts) {
    // The remaining time is rounded up and does not go below zero: 30 - 25.8 = 4.2 is shown as 5
    // s, and a build that has run past its goal, 31 of 30, is shown as 0 s.
    deck().v.delayBuild = DelayBuild{25.8, 30};
    EXPECT_EQ(delayCueMenuTitle(deck().values()), "Cue Delay · in 5 s");
    EXPECT_EQ(delayCueMenuHelp(deck().values()),
              "Cue Delay. Delay takes Program as soon as the delay is ready; Input stays on Program until then.");
    deck().v.delayBuild = DelayBuild{31, 30};
    EXPECT_EQ(delayCueMenuTitle(deck().values()), "Cue Delay · in 0 s");
    DeckCue::shared().delayCued.set(true);
    EXPECT_EQ(delayCueMenuTitle(deck().values()), "Cancel Delay Cue");
    EXPECT_EQ(delayCueMenuHelp(deck().values()), "Cancel Cue. Delay will not take Program when it is ready.");
    // The cue flag is still set from the lines above, so the source on Program takes priority over
    // it: with the replay or the delay there, no menu title is given at all.
    for (ProgramSource source : {ProgramSource::replay, ProgramSource::editedDelay}) {
        deck().v.programSource = source;
        EXPECT_FALSE(delayCueMenuTitle(deck().values()));
    }
    deck().v.programSource = ProgramSource::media;
    deck().v.delayBuild.reset();
    EXPECT_FALSE(delayCueMenuTitle(deck().values())) << "nothing builds";
}

TEST_F(DeckProgramWatcherTest, ABurstOfChangesRunsOnceAfterAll) {
    start();
    DeckCue::shared().delayCued.set(true);
    deck().v.delayState = ProgramDelayState::onAir();
    DeckProgramWatcher::current()->modelChanged();
    // At the first modelChanged() the delay was ready and the cue set, so a run at that moment
    // would have taken Program. The flag set here must still be able to stop it, which works only
    // because the work is put off to the next turn of the loop.
    DeckCue::shared().settlingBuild.set(true);
    DeckProgramWatcher::current()->modelChanged();
    EXPECT_EQ(deck().v.programSource, ProgramSource::live) << "nothing runs inside the burst";
    clock.advance(0);
    EXPECT_TRUE(DeckCue::shared().delayCued()) << "the one run saw the last change: the build settles";
    EXPECT_TRUE(deck().callsStarting("setProgramSource").empty());
}

TEST_F(DeckProgramWatcherTest, TheBufferGuardRaisesWarnsAndStaysQuiet) {
    // The guard watches a delay that has grown during a hold, so the running delay is given apart
    // from the configured 30 s.
    deck().v.delayState = ProgramDelayState::hold(HoldReason::operatorPause);
    deck().v.delayBuild.reset();
    struct Case {
        const char* name;
        double buffer, running;
        std::optional<int> raisedTo;
        std::vector<std::string> alerts;
    };
    // The first three rows follow the buffer rule, with 3840 in the second lying above the largest
    // preset and so bringing a warning instead of a raise. In the last row the running delay
    // equals the configured one, so the guard keeps out of it, although a buffer of 10 s is far
    // below what the rule would ask for.
    const Case cases[] = {
        {"raise", 1800, 2000, 3600, {"Recording buffer raised"}},
        {"beyond the largest preset", 3600, 3500, std::nullopt, {"Delay longer than the recording buffer"}},
        {"room to spare", 3600, 3400, std::nullopt, {}},
        {"not above the configured delay", 10, 30, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        // Each case needs a new watcher, because start() returns the one already running, and that
        // one remembers what it has warned about.
        DeckProgramWatcher::stop();
        deck().alerts.clear();
        deck().calls.clear();
        model->stored.clear();
        model->buffer = c.buffer;
        model->running = c.running;
        start();
        clock.advance(DeckProgramWatcher::guardInterval);
        // The second run must add no alert. After a raise the larger buffer satisfies the rule by
        // itself, but in the second row the rule gives the same answer again, so the watcher has
        // to remember its warning.
        clock.advance(DeckProgramWatcher::guardInterval);
        EXPECT_EQ(alertTitles(), c.alerts) << c.name << ": once, then silence";
        if (c.raisedTo) {
            EXPECT_EQ(model->buffer, *c.raisedTo) << c.name;
            // Both numbers are stored: 1800 to go back to, and 3600 to tell later whether the
            // buffer is still the one the guard set.
            EXPECT_EQ(model->stored.at(DeckProgramWatcher::bufferBeforeRaiseKey), c.buffer);
            EXPECT_EQ(model->stored.at(DeckProgramWatcher::raisedBufferKey), *c.raisedTo);
            EXPECT_EQ(deck().alerts[0].detail,
                      "Raised to 1 h for this recording so the held delay keeps its footage. It goes back to 30 min "
                      "when the next recording starts, so this recording's footage is kept until then.");
            EXPECT_FALSE(deck().alerts[0].warning);
        } else {
            EXPECT_EQ(model->buffer, c.buffer) << c.name;
            EXPECT_TRUE(model->stored.empty()) << c.name;
        }
    }
}

TEST_F(DeckProgramWatcherTest, ARaiseGoesBackWithTheNextRecordingAndSurvivesARestart) {
    deck().v.delayState = ProgramDelayState::hold(HoldReason::operatorPause);
    model->running = 2000;
    model->advice = "The recording drive has room for 40 min.";
    start();
    clock.advance(DeckProgramWatcher::guardInterval);
    ASSERT_EQ(model->buffer, 3600);
    EXPECT_TRUE(deck().alerts.at(0).warning) << "the drive lacks room: a warning";
    EXPECT_TRUE(deck().alerts.at(0).detail.ends_with(" The recording drive has room for 40 min."));

    // The application restarts with nothing recording: the stored raise is undone at start.
    DeckProgramWatcher::stop();
    deck().v.captureRunning = false;
    deck().v.programDelayEnabled = false;
    // The model and its stored numbers outlive the watcher, as saved settings outlive the
    // application. The new watcher finds 1800 and 3600 there and, with nothing recording, restores
    // 1800 without waiting for a guard run.
    start();
    EXPECT_EQ(model->buffer, 1800);
    EXPECT_TRUE(model->stored.empty());

    // Raised again; a new recording series puts the operator's value back.
    deck().v.captureRunning = true;
    deck().v.programDelayEnabled = true;
    change();
    clock.advance(DeckProgramWatcher::guardInterval);
    ASSERT_EQ(model->buffer, 3600);
    // A new series identifier stands for the next recording. It is compared when the change is
    // reported, so the buffer goes back before the guard runs again.
    model->series = Uuid::random();
    change();
    EXPECT_EQ(model->buffer, 1800);
    EXPECT_TRUE(model->stored.empty());

    // The operator changed the buffer after a raise: the new recording keeps it.
    clock.advance(DeckProgramWatcher::guardInterval);
    ASSERT_EQ(model->buffer, 3600);
    // The buffer no longer matches the stored 3600, so the raise is no longer the guard's to undo.
    // The stored numbers are dropped without putting 1800 back over the operator's choice.
    model->buffer = 7200;
    model->series = Uuid::random();
    change();
    EXPECT_EQ(model->buffer, 7200);
    EXPECT_TRUE(model->stored.empty());
}

TEST_F(DeckProgramWatcherTest, StartIsOnceAndLateWorkFindsNoModel) {
    model->guardText = "Raised to 5 min.";
    DeckProgramWatcher& first = start();
    EXPECT_EQ(&start(), &first);
    // One entry after two starts: the configured delay of 30 s is checked when the watcher is
    // first started, and the second call only returns the same object.
    EXPECT_EQ(deck().callsStarting("guardBufferForDelay"), std::vector<std::string>{"guardBufferForDelay 30"});
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Recording buffer raised"});

    DeckCue::shared().delayCued.set(true);
    deck().v.delayState = ProgramDelayState::onAir();
    change();
    ASSERT_EQ(alertTitles().back(), "Delay ready");
    // The test gives up its own pointer while the ready alert's dismissal and the next guard run
    // are still pending. From here on deck(), change() and alertTitles() must not be used, since
    // they go through model.
    model.reset();
    // Long enough for both pending timers to fall due, and the lines after it add a reported
    // change. There is nothing left to compare, so the test passes if all of this runs without a
    // crash.
    clock.advance(DeckProgramWatcher::readyAlertSeconds + DeckProgramWatcher::guardInterval);
    DeckProgramWatcher::current()->modelChanged();
    clock.advance(0);
}

}  // namespace
}  // namespace velmorant::test
