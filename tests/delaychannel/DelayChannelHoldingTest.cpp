// The holding automation the delay channel owns: what it asks of the show on each delay state,
// and how the channel reports its engines' states to it, starts it again per series and lets it
// go at shutdown.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/MainExecutor.h"
#include "capture/RecordingSeries.h"
#include "capture/VideoFrameStore.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/HoldingAutomation.h"
#include "delaychannel/HoldingShow.h"
#include "program/ProgramBus.h"
#include "replay/support/ReplayFixtures.h"
#include "delaychannel/support/DelayChannelFixtures.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;


/// A show that writes what the automation did into a journal.
class JournalShow final : public HoldingShow {
public:
    // Keeps a reference, so the journal must outlive the show. The fixture's listener writes into
    // the same vector, which makes the order between the two visible.
    explicit JournalShow(std::vector<std::string>& journal) : journal_(journal) {}

    bool holdingEnabled() const override { return enabled; }
    bool cuesDelay() const override { return cues; }
    bool holdingOnAir() const override { return holdingAlreadyOnAir; }
    bool programOnDelay() const override { return onDelay; }
    bool settlingBuild() const override { return settling; }
    std::optional<Playlist> holdingPlaylist() override { return playlist; }
    void slideMissing(const std::string& name) override { journal_.push_back("missing " + name); }
    void noSlideChosen() override { journal_.push_back("none chosen"); }
    bool playOnProgram(int startAt) override {
        // Written before the result is returned, so a play that fails still leaves its entry and
        // the test can see that no cue followed.
        journal_.push_back("play " + std::to_string(startAt));
        return playWorks;
    }
    void cueDelay() override { journal_.push_back("cue"); }

    // These defaults describe a show in which a starting build plays and cues. A case changes the
    // one answer it is about and leaves the rest.
    bool enabled = true;
    bool cues = true;
    bool holdingAlreadyOnAir = false;
    bool onDelay = true;
    bool settling = false;
    bool playWorks = true;
    // The index comes back as the argument of playOnProgram(), hence play 2 in the journals. An
    // empty index means that nothing in the playlist can play.
    std::optional<Playlist> playlist = Playlist{2, "Slide"};

private:
    std::vector<std::string>& journal_;
};

/// Moves `automation` through `states`, `step` apart from a fixed start.
void run(HoldingAutomation& automation, const std::vector<ProgramDelayState>& states,
         std::chrono::milliseconds step = 1000ms) {
    // A fixed start keeps the wall clock out of the result. With the default step the states
    // arrive at 100 s, 101 s, 102 s and so on.
    Date at = Date{} + 100s;
    for (const auto& next : states) {
        automation.delayStateChanged(next, at);
        at += step;
    }
}

// Feeds each case's states to a fresh automation and compares the whole journal, so an extra call,
// a missing one or a wrong order fails the case.
TEST(HoldingAutomation, EachPathAsksTheShowOnlyWhatItNeedsAndDoesWhatItAnswers) {
    struct Case {
        const char* name;
        std::vector<ProgramDelayState> states;
        // An empty function leaves the show at its defaults.
        std::function<void(JournalShow&)> show;
        std::vector<std::string> journal;
        // Last and with a default, so that only the cases about the two-second limit need to spell
        // it out.
        std::chrono::milliseconds step = 1000ms;
    };
    const std::vector<std::string> played{"play 2", "cue"};
    // The limit runs from the release of the hold, not from its start. With a step of 1999 ms the
    // release comes at 101.999 s and the build at 103.998 s, so nothing plays; with 2000 ms the
    // gap is exactly two seconds and the slide plays. Settling and a slide already on air matter
    // differently by path: settling blocks a rebuild but not a capture start, while a slide on air
    // spares the play at a capture start but not on a rebuild.
    const std::vector<Case> cases{
        {"capture start", {test::delayBuilding}, {}, played},
        {"rebuild after a safety hold", {test::delayOnAir, test::safetyHold, test::delayBuilding}, {}, played},
        {"rebuild on air", {test::delayOnAir, test::delayBuilding}, {}, played},
        {"a build from a media hold", {test::mediaHold, test::delayBuilding}, {}, {}},
        {"no build", {test::delayOnAir, test::safetyHold, test::delayOnAir}, {}, {}},
        {"right after the operator's hold", {test::operatorHold, test::delayOnAir, test::delayBuilding}, {}, {}},
        {"right after an emergency", {test::emergencyHold, test::delayOnAir, test::delayBuilding}, {}, {}},
        {"under two seconds after the operator's hold",
         {test::operatorHold, test::delayOnAir, test::delayBuilding}, {}, {}, 1999ms},
        {"two seconds after the operator's hold",
         {test::operatorHold, test::delayOnAir, test::delayBuilding}, {}, played, 2000ms},
        {"during the settling", {test::delayOnAir, test::delayBuilding}, [](JournalShow& s) { s.settling = true; }, {}},
        {"settling does not stop a capture start",
         {test::delayBuilding}, [](JournalShow& s) { s.settling = true; }, played},
        {"not enabled", {test::delayBuilding}, [](JournalShow& s) { s.enabled = false; }, {}},
        {"uncued", {test::delayBuilding}, [](JournalShow& s) { s.cues = false; }, {"play 2"}},
        {"already on air at capture start",
         {test::delayBuilding}, [](JournalShow& s) { s.holdingAlreadyOnAir = true; }, {"cue"}},
        {"already on air on a rebuild",
         {test::delayOnAir, test::delayBuilding}, [](JournalShow& s) { s.holdingAlreadyOnAir = true; },
         played},
        {"another source on Program", {test::delayBuilding}, [](JournalShow& s) { s.onDelay = false; }, {}},
        {"no Holding playlist", {test::delayBuilding}, [](JournalShow& s) { s.playlist.reset(); }, {}},
        {"nothing playable",
         {test::delayBuilding}, [](JournalShow& s) { s.playlist = HoldingShow::Playlist{std::nullopt, "Card"}; },
         {"missing Card"}},
        {"an empty Holding playlist: no slide was chosen",
         {test::delayBuilding},
         [](JournalShow& s) { s.playlist = HoldingShow::Playlist{std::nullopt, "The holding slide", true}; },
         {"none chosen"}},
        {"a play that fails", {test::delayBuilding}, [](JournalShow& s) { s.playWorks = false; }, {"play 2"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> journal;
        auto show = std::make_shared<JournalShow>(journal);
        // Tested first because calling an empty std::function throws.
        if (test.show) test.show(*show);
        HoldingAutomation automation(show);
        run(automation, test.states, test.step);
        EXPECT_EQ(journal, test.journal);
    }
}

TEST(HoldingAutomation, AResetForgetsTheLastStateAndTheOperatorsHold) {
    std::vector<std::string> journal;
    HoldingAutomation automation(std::make_shared<JournalShow>(journal));
    // Leaves a release at 101 s behind and writes nothing to the journal, since neither state is a
    // build.
    run(automation, {test::operatorHold, test::delayOnAir});
    automation.reset();
    // Time starts over at 100 s, so a remembered release would count as under two seconds old and
    // the build would be left alone. The play and the cue therefore prove that the reset took
    // effect.
    run(automation, {test::delayBuilding});
    EXPECT_EQ(journal, (std::vector<std::string>{"play 2", "cue"})) << "a build from off is a capture start";
}

class DelayChannelHoldingTest : public ::testing::Test {
protected:
    void make() {
        DelayChannelService::Dependencies dependencies;
        dependencies.main = &main;
        dependencies.recording = std::make_shared<test::FakeFrameSource>();
        dependencies.bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
        // Without the timer, nothing plays out on its own while a test looks at the journal.
        dependencies.playout.runsTimer = false;
        service = std::make_unique<DelayChannelService>(std::move(dependencies));
        connections.add(
            service->connectStateChange([this](const ProgramDelayStatus&, const ProgramDelayState& next, bool) {
                // Other states pass without an entry, so a journal stays empty until a build is
                // heard.
                if (next == test::delayBuilding) journal.push_back("told building");
            }));
        show = std::make_shared<JournalShow>(journal);
        service->holdWith(show);
    }
    RecordingSeries series(FrameRate rate) const { return test::delaySeries(rate); }
    /// Starts the current engine test::delayBuilding toward `frames` and runs what it told the main thread.
    void startBuilding(int64_t frames) {
        // The order matters: the empty sync waits until the engine's queue has worked off the
        // start, and only then does the main executor hold the report that drain() runs.
        service->engine()->start(frames, true);
        service->engine()->queue().sync([] {});
        main.drain();
    }

    // Declared ahead of the service, which keeps its address, and so destroyed after it. The
    // journal likewise comes before the show that refers to it.
    ManualExecutor main;
    std::vector<std::string> journal;
    std::shared_ptr<JournalShow> show;
    std::unique_ptr<DelayChannelService> service;
    ConnectionBag connections;
};

TEST_F(DelayChannelHoldingTest, AStartingDelayPutsHoldingOnProgramAfterTheListenersHearTheState) {
    for (const FrameRate rate : {FrameRate{1001, 60000}, FrameRate{1001, 30000}}) {
        SCOPED_TRACE(rate.fps());
        journal.clear();
        make();
        ASSERT_NE(service->holding(), nullptr);
        service->build(series(rate), [] { return std::optional<int64_t>(); });
        // Two seconds' worth of frames, cut down to a whole number: about 119.88 becomes 119 at
        // the higher rate, and about 59.94 becomes 59 at the lower one.
        service->engine()->start(int64_t(rate.fps() * 2), true);
        service->engine()->queue().sync([] {});
        EXPECT_TRUE(journal.empty()) << "heard on the main thread only";
        main.drain();
        // The listener's entry has to come first, so those connected to the channel know of the
        // build before the slide goes on Program.
        EXPECT_EQ(journal, (std::vector<std::string>{"told building", "play 2", "cue"}));
        service.reset();
    }
}

TEST_F(DelayChannelHoldingTest, EachSeriesStartsTheAutomationAgainAndAReplacedEngineIsNotHeard) {
    for (const FrameRate rate : {FrameRate{1001, 60000}, FrameRate{1001, 30000}}) {
        SCOPED_TRACE(rate.fps());
        journal.clear();
        make();
        service->build(series(rate), [] { return std::optional<int64_t>(); });
        // The operator just released a hold: a rebuild now would be left alone.
        const Date now = std::chrono::system_clock::now();
        // Uses the real time, unlike run(), so that the release is still fresh when the channel
        // reports the builds that follow.
        service->holding()->delayStateChanged(test::operatorHold, now);
        service->holding()->delayStateChanged(test::delayOnAir, now);

        // The old engine's build, still on its way, is not heard once a new series replaced it.
        service->engine()->start(int64_t(rate.fps() * 2), true);
        service->engine()->queue().sync([] {});
        // Proves that a report is really waiting; without one, the empty journal below would show
        // nothing.
        ASSERT_GT(main.pending(), 0u);
        // Replaces the engine between the posting of its report and the drain. The report then
        // runs but reaches neither the listener nor the automation.
        service->build(series(rate), [] { return std::optional<int64_t>(); });
        main.drain();
        EXPECT_TRUE(journal.empty());

        // The new series' build comes from off: the capture start, whatever the operator did before.
        startBuilding(int64_t(rate.fps() * 2));
        // The release is still under two seconds old, so a play here shows that build() made the
        // automation forget it.
        EXPECT_EQ(journal, (std::vector<std::string>{"told building", "play 2", "cue"}));
        service.reset();
    }
}

// Shuts down while a report is still queued, then checks that the show is released, that the
// report is dropped and that no new show is accepted.
TEST_F(DelayChannelHoldingTest, AfterShutdownTheShowIsLetGoAndStatesOnTheirWayAreNotHeard) {
    make();
    service->build(series(FrameRate{1001, 30000}), [] { return std::optional<int64_t>(); });
    service->engine()->start(60, true);
    service->engine()->queue().sync([] {});
    ASSERT_GT(main.pending(), 0u);
    const std::weak_ptr<JournalShow> held = show;
    // Gives up the fixture's own share, so the service is the last owner and the weak pointer can
    // tell when it lets go.
    show.reset();

    service->shutdown();
    EXPECT_TRUE(held.expired()) << "the show reaches the owner's state, which may go next";
    EXPECT_EQ(service->holding(), nullptr);
    // The service still exists but is shut down; the waiting report runs now and must find nobody
    // to tell.
    main.drain();
    EXPECT_TRUE(journal.empty());

    // A show offered after shutdown is not taken up, so holding() stays null.
    service->holdWith(std::make_shared<JournalShow>(journal));
    EXPECT_EQ(service->holding(), nullptr);
    // A second shutdown has to be harmless.
    service->shutdown();
}

}  // namespace
}  // namespace velmorant
