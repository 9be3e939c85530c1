// The deck's operations on the application model itself: the model's values as the deck reads
// them, its operations as the deck calls them, and the engine calls through the services.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/AppStateKeyboard.h"
#include "base/MainScheduler.h"
#include "control/DeckCue.h"
#include "replay/ReplayInputDevice.h"

namespace velmorant {
namespace {

// Each test gets a fresh model joined to fake services that record the engine calls as text.
// Spoken lines are collected too, so a test can see what the deck changed, asked for and said.
class AppStateDeckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cue is shared by the whole process. It is cleared before and after each test so that
        // none inherits a cue from another.
        DeckCue::shared().reset();
        state->services.forceSet(services);
    }
    void TearDown() override { DeckCue::shared().reset(); }

    // Puts the replay on air as the deck sees it: its section open, its player in replay mode and
    // Program showing it. The values are set directly, so no engine call is recorded.
    void engageReplayOnProgram() {
        state->sidebar.set(SidebarItem::replay);
        state->replay.mutate([](ReplayStatus& status) { status.mode = ProgramMode::replay; });
        state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::replay; });
    }

    std::unique_ptr<AppState> state = test::makeState();
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::vector<std::string> spoken;
    // Declared after the list it writes to, and so destroyed before it.
    test::SpokenLines speaking{spoken};
};

// An output counts only when something really goes out: a reconnecting stream does not, and NDI
// needs at least one receiver as well as running.
TEST_F(AppStateDeckTest, ProgramIsOnAirReadsEveryOutputOfTheModel) {
    struct Case {
        const char* name;
        void (*set)(AppState&);
        bool onAir;
    };
    const Case cases[] = {
        {"nothing", [](AppState&) {}, false},
        {"extra stream live",
         [](AppState& s) {
             ExtraStreamStatus extra;
             extra.state = StreamState::live(Date{});
             // The live stream is the second of two, so looking only at the first would miss it.
             s.extraStreams.set({ExtraStreamStatus{}, extra});
         },
         true},
        {"main stream reconnecting", [](AppState& s) { s.stream.mutate([](StreamStatus& st) { st.state = StreamState::reconnecting(2); }); },
         false},
        {"NDI without receivers", [](AppState& s) { s.ndiOutput.mutate([](NDIOutputStatus& n) { n.state = OutputState::running(); }); },
         false},
        {"NDI with a receiver",
         [](AppState& s) { s.ndiOutput.mutate([](NDIOutputStatus& n) { n.state = OutputState::running(), n.receivers = 1; }); },
         true},
    };
    for (const Case& c : cases) {
        // A new model for each row, so that an output switched on by one case cannot make the next
        // one true.
        auto model = test::makeState();
        c.set(*model);
        EXPECT_EQ(model->programIsOnAir(), c.onAir) << c.name;
    }
}

// The focus is read from the sidebar. Setting it opens a section, and opening a section changes
// it.
TEST_F(AppStateDeckTest, TheFocusMovesTheSidebarAndFollowsIt) {
    state->sidebar.set(SidebarItem::media);
    state->setDeckFocus(DeckFocus::program);
    EXPECT_EQ(state->sidebar(), SidebarItem::dashboard);
    state->setDeckFocus(DeckFocus::replay);
    EXPECT_EQ(state->sidebar(), SidebarItem::replay);
    EXPECT_EQ(state->deckFocus(), DeckFocus::replay);
    state->sidebar.set(SidebarItem::stream);
    EXPECT_EQ(state->deckFocus(), DeckFocus::program) << "any section but replay is Edit focus";
}

TEST_F(AppStateDeckTest, ARefusalIsAnInfoAlertSpokenOnceWhileShown) {
    ArchiveStatus archive;
    archive.name = "Tuesday Final";
    // An open archive is what makes Edit focus refuse. The two requests below reach the same
    // refusal by different calls.
    state->replayModel.archive.set(archive);
    state->sidebar.set(SidebarItem::replay);
    state->setDeckFocus(DeckFocus::program);
    state->deckEngage(DeckFocus::program);  // refused with the same title: not again
    // The refusal leaves the section as it was.
    EXPECT_EQ(state->sidebar(), SidebarItem::replay);
    const auto& alerts = state->alertsModel.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].severity, OperatorAlert::Severity::info);
    EXPECT_TRUE(DeckSpeech::shared().wasSpoken(alerts[0].id));
    // One line for two refusals: title and detail are spoken together, and the alert's id is
    // remembered as spoken so that the second request stays silent.
    EXPECT_EQ(spoken, std::vector<std::string>{"Close the archive to edit. Edit mode cuts the live program, not Tuesday "
                                               "Final. Close the archive first (Ctrl+L)."});
}

// With the delay running, a take towards Live only arms the source. Program is not switched yet,
// so there is no engine call and nobody is told that a take happened.
TEST_F(AppStateDeckTest, TakeWhileTheDelayRunsArmsTheLiveInput) {
    state->settings().programDelayEnabled.set(true);
    state->programDelay.mutate([](ProgramDelayStatus& status) { status.state = ProgramDelayState::onAir(); });
    state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::editedDelay; });
    int takes = 0;
    Connection listening = state->deckDidTake.connect([&](const AppState*) { ++takes; });
    ASSERT_TRUE(state->canTake());
    state->take();
    EXPECT_EQ(state->streamsModel.pendingProgramSource(), ProgramSource::live);
    EXPECT_EQ(services->count("setProgramSource"), 0u);
    EXPECT_EQ(takes, 0);
}

TEST_F(AppStateDeckTest, TakingTheReplayWithTheDelayOffSwitchesThroughTheServices) {
    state->sidebar.set(SidebarItem::replay);
    state->replay.mutate([](ReplayStatus& status) { status.mode = ProgramMode::replay; });
    state->take();
    // The whole list of calls is compared, so the switch must be asked for once and nothing else
    // with it.
    EXPECT_EQ(services->calls(), std::vector<std::string>{"setProgramSource(replay, Cut)"});
}

TEST_F(AppStateDeckTest, TheDecksCutIsTheModelsCut) {
    SwitcherInputState a, b;
    a.id = Uuid::random(), a.number = 1, a.name = "Cam A";
    b.id = Uuid::random(), b.number = 2, b.name = "Cam B";
    SwitcherState switcher;
    switcher.inputs = {a, b};
    switcher.liveID = a.id;
    switcher.previewID = b.id;
    switcher.isClocked = true;
    state->switcher.set(switcher);
    // Checked first because take acts on what Preview shows: the switcher's Preview has to be on
    // the monitor for the take to be its cut.
    ASSERT_TRUE(state->deckValues().switcherPreviewOnMonitor);
    state->take();
    // Without a running switcher the model's own cut swaps Live and Preview, as every other
    // cut does; nothing is asked of the engines.
    EXPECT_EQ(state->switcher().liveID, b.id);
    EXPECT_EQ(state->switcher().previewID, a.id);
    EXPECT_EQ(services->count("switcherCut"), 0u);
}

TEST_F(AppStateDeckTest, AltHeldLetsAnAiringReplayStep) {
    engageReplayOnProgram();
    // The test answers for the keyboard through this hook, so no real key is needed.
    state->altKeyHeld = [] { return false; };
    state->deckStep(1);
    EXPECT_EQ(services->count("step"), 0u);
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Vazaro is on Program");
    state->altKeyHeld = [] { return true; };
    state->deckStep(1);
    // This is the only call in the list, which also proves that the refused step left nothing
    // behind.
    EXPECT_EQ(services->calls(), std::vector<std::string>{"step(1)"});
}

// With null services the verbs must still do their part on the model and simply return where an
// engine would be needed.
TEST_F(AppStateDeckTest, WithoutServicesVerbsKeepToTheModel) {
    state->services.forceSet(nullptr);
    state->streamsModel.pendingProgramSource.set(ProgramSource::live);
    state->deckEngage(DeckFocus::replay);
    EXPECT_EQ(state->sidebar(), SidebarItem::replay);
    // Engaging the replay drops the armed Live take, even with no engine to ask.
    EXPECT_FALSE(state->streamsModel.pendingProgramSource());
    state->deckPlayPause();
    state->deckReconnectStream();
    state->returnToProgram();
    // False tells the caller that nothing was parked.
    EXPECT_FALSE(state->deckPark());
}

TEST_F(AppStateDeckTest, TheDecksRecordCarriesTheKeysReadsOfTheModel) {
    SwitcherInputState a, b;
    a.id = Uuid::random();
    b.id = Uuid::random();
    // Without inputs there is nothing to switch between; the two added below are enough.
    EXPECT_FALSE(state->deckValues().switcherCanSwitch);
    state->switcher.mutate([&](SwitcherState& w) { w.inputs = {a, b}; });
    EXPECT_TRUE(state->deckValues().switcherCanSwitch);

    struct Case {
        std::optional<int64_t> in, out;
        bool selection;
    };
    // A selection needs both marks, with In before Out: 10 to 40 counts, while 40 to 10 and a lone
    // 10 do not.
    const Case cases[] = {{std::nullopt, std::nullopt, false}, {10, std::nullopt, false}, {10, 40, true}, {40, 10, false}};
    for (const Case& c : cases) {
        state->delayEditsModel.editIn.set(c.in);
        state->delayEditsModel.editOut.set(c.out);
        EXPECT_EQ(state->deckValues().hasEditSelection, c.selection) << c.in.value_or(-1) << "…" << c.out.value_or(-1);
    }
}

// In both cases the sidebar stays put and only a player's state changes. The watcher must notice
// that Preview no longer shows the armed source and drop the take, or it would later put something
// unseen on Program.
TEST_F(AppStateDeckTest, TheWatcherDropsAnArmedTakeWhenOnlyThePlayersChangeWhatPreviewShows) {
    struct Case {
        const char* name;
        SidebarItem sidebar;
        std::function<void(AppState&)> engage, park;
        ProgramSource armed;
    };
    const Case cases[] = {
        {"the replay player goes back to the feed", SidebarItem::replay,
         [](AppState& s) { s.replay.mutate([](ReplayStatus& r) { r.mode = ProgramMode::replay; }); },
         [](AppState& s) { s.replay.mutate([](ReplayStatus& r) { r.mode = ProgramMode::live; }); }, ProgramSource::replay},
        {"Edit mode's review ends", SidebarItem::dashboard, [](AppState& s) { s.replayModel.isReviewing.set(true); },
         [](AppState& s) { s.replayModel.isReviewing.set(false); }, ProgramSource::replay},
    };
    for (const Case& c : cases) {
        DeckProgramWatcher::stop();  // the process's one watcher, for this model
        // Time is moved by hand: advance(0) runs the work that is due now and lets no time pass.
        ManualScheduler timers;
        std::unique_ptr<AppState> model = test::makeState();
        model->sidebar.set(c.sidebar);
        c.engage(*model);
        const std::shared_ptr<ProgramWatchModel> watch = startProgramWatcher(*model, timers);
        model->streamsModel.pendingProgramSource.set(c.armed);
        // The watcher gets a turn while Preview still shows the armed source. The take must
        // survive it, or the later drop would prove nothing.
        timers.advance(0);
        ASSERT_EQ(model->streamsModel.pendingProgramSource(), c.armed) << c.name;

        c.park(*model);
        // Preview has already moved to Live here, before the watcher has had its next turn.
        ASSERT_EQ(model->previewSource(), ProgramSource::live) << c.name;
        timers.advance(0);
        EXPECT_EQ(model->streamsModel.pendingProgramSource(), std::nullopt) << c.name << ": Preview no longer shows it";
        // Stopped while the model and the timers still exist, since both end with this pass of the
        // loop.
        DeckProgramWatcher::stop();
    }
}

TEST_F(AppStateDeckTest, TheModelsKeysReachTheModelsOwnActions) {
    const std::shared_ptr<DeckKeyboard> keyboard = makeDeckKeyboard(*state);
    // A key comes as a position and a character. The letters here use the position other and are
    // known by their character, while digits and Space carry a position of their own.
    const auto press = [&](KeyPosition position, char32_t c, KeyModifiers modifiers = {}) {
        return keyboard->keyDown(KeyPress{position, c, 1, modifiers, false}, KeyFocus{});
    };
    // Edit mode's tools.
    EXPECT_EQ(press(KeyPosition::other, U'b'), KeyAnswer::consume);
    EXPECT_EQ(state->editTool(), EditTool::blade);
    // Shift makes it a different tool: Shift+A is range, plain A is pointer.
    press(KeyPosition::other, U'A', {.shift = true});
    EXPECT_EQ(state->editTool(), EditTool::range);
    press(KeyPosition::other, U'a');
    EXPECT_EQ(state->editTool(), EditTool::pointer);

    // Shift and a digit without a switcher choose the next marker's category.
    press(KeyPosition::digit3, U'#', {.shift = true});
    EXPECT_EQ(state->replayModel.nextMarkerCategory(), MarkerCategories::digitCategories[2]);

    // Space plays the media cued in Preview through the engines.
    state->mediaPreviewCue.set(MediaCue{Uuid::random(), std::nullopt, 0, "Opener", false});
    // Clears the calls made so far, so that the list below holds only what Space asked for.
    services->clearCalls();
    press(KeyPosition::space, U' ');
    EXPECT_EQ(services->calls(), std::vector<std::string>{"previewMediaTogglePlay()"});
}

}  // namespace
}  // namespace velmorant
