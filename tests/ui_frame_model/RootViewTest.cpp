/*
 * Checks the names of the inspector's tabs and the rules by which the root view shows its title,
 * inspector, checklist and extra windows. The title cases call a derivation on inputs made by
 * hand. The others build a view over a fake app state, then change that state or call the view's
 * actions, and read the outcome from the view, the state or the defaults store. Window requests
 * and delayed work go to callbacks that only record them, so a test decides when a delayed step
 * runs. Stored choices are written before the view is built, so that it starts from them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "settings/AppSettings.h"
#include "ui/frame/model/RootView.h"
#include "ui/kit/model/ShelfTab.h"
#include "ui/kit/model/SymbolGlyphs.h"

namespace velmorant {
namespace {

// Raw values are matched exactly: a different case, an empty text or an unknown word gives no tab,
// and no default is chosen at this level.
TEST(ShelfTab, RawValuesTitlesAndHints) {
    EXPECT_EQ(ShelfTabs::fromRaw("stream"), ShelfTab::stream);
    EXPECT_EQ(ShelfTabs::fromRaw("Stream"), std::nullopt);
    EXPECT_EQ(ShelfTabs::fromRaw(""), std::nullopt);
    EXPECT_EQ(ShelfTabs::fromRaw("bogus"), std::nullopt);
    // The hints count from 1 in the order of the tabs, so the first of five has 1 and the last has
    // 5.
    EXPECT_EQ(ShelfTabs::keyHint(ShelfTab::clips), "Ctrl+Alt+1");
    EXPECT_EQ(ShelfTabs::keyHint(ShelfTab::diagnostics), "Ctrl+Alt+5");
    // Needs one entry for each tab, in the order of allCases, because the loop uses one index for
    // both. These words are also what the defaults store holds for the chosen tab, so a renamed
    // one would no longer match a choice stored earlier.
    const std::vector<std::string> raws{"clips", "media", "recordings", "stream", "diagnostics"};
    for (size_t i = 0; i < ShelfTabs::allCases.size(); ++i) {
        EXPECT_EQ(ShelfTabs::rawValue(ShelfTabs::allCases[i]), raws[i]);
        EXPECT_EQ(ShelfTabs::fromRaw(raws[i]), ShelfTabs::allCases[i]);
        // The tab's symbol has to be known to the icon set, or the tab would have no picture to
        // draw.
        EXPECT_TRUE(SymbolIcon::glyph(ShelfTabs::symbol(ShelfTabs::allCases[i]))) << raws[i];
    }
    EXPECT_EQ(ShelfTabs::title(ShelfTab::recordings), "Recordings");
}

// The window title is the title, joined to the subtitle by a dash when there is one. With an empty
// subtitle the title stands alone, with no dash left over.
TEST(RootView, TitleAndSubtitle) {
    struct Row {
        RootView::Inputs inputs;
        std::string title, subtitle, windowTitle;
    };
    RootView::Inputs archive;
    archive.archiveName = "Final";
    RootView::Inputs live;
    live.streamState = StreamState::live(Date{});
    live.destination = "srt";
    // Operator mode is added after the stream's text with a dot between them: "Live on SRT", then
    // "Operator mode".
    live.operatorMode = true;
    RootView::Inputs failed;
    // Even without a message from the failure, the subtitle has to say that there is an error.
    failed.streamState = StreamState::failed("");
    RootView::Inputs reconnecting;
    // The attempt number is shown in the subtitle here, while the toolbar's stream text leaves it
    // out.
    reconnecting.streamState = StreamState::reconnecting(3);
    RootView::Inputs youtube;
    youtube.streamState = StreamState::live(Date{});
    youtube.destination = "youtube";
    const std::vector<Row> table{
        {archive, "Archive \u2014 Final", "", "Archive \u2014 Final"},
        {{}, "Velmorant Vazaro", "", "Velmorant Vazaro"},
        {live, "Velmorant Vazaro", "Live on SRT \u00B7 Operator mode", "Velmorant Vazaro \u2014 Live on SRT \u00B7 Operator mode"},
        {failed, "Velmorant Vazaro", "Stream error", "Velmorant Vazaro \u2014 Stream error"},
        {reconnecting, "Velmorant Vazaro", "Reconnecting (3)", "Velmorant Vazaro \u2014 Reconnecting (3)"},
        {youtube, "Velmorant Vazaro", "Live on YouTube Live", "Velmorant Vazaro \u2014 Live on YouTube Live"},
    };
    for (const auto& row : table) {
        const auto state = RootView::derive(row.inputs);
        EXPECT_EQ(state.title, row.title);
        EXPECT_EQ(state.subtitle, row.subtitle);
        EXPECT_EQ(state.windowTitle, row.windowTitle);
    }
}

// Holds the fake app state, the view built over it and a record of what the view asked for. Each
// test gets a fresh set.
class RootViewModel : public testing::Test {
protected:
    // Replaces the three callbacks in the given environment, so a test sets only the other fields,
    // such as startWithInspectorClosed. A second call destroys the earlier view, and references to
    // that one must not be used afterwards.
    RootView& makeView(RootView::Environment environment = {}) {
        environment.openWindow = [this](std::string_view id) { opened.emplace_back(id); };
        environment.dismissWindow = [this](std::string_view id) { dismissed.emplace_back(id); };
        // The action is kept and not run. A test calls it by hand, so nothing has to wait for the
        // real delay.
        environment.schedule = [this](int ms, std::function<void()> action) { scheduled.emplace_back(ms, std::move(action)); };
        view = std::make_unique<RootView>(*model, std::move(environment));
        return *view;
    }
    DefaultsStore& defaults() { return *model->settings().defaults(); }

    test::FakeAppState model;
    // Declared after the model and so destroyed before it, while the state it was built on still
    // exists.
    std::unique_ptr<RootView> view;
    std::vector<std::string> opened, dismissed;
    // The delay in milliseconds, with the action to run after it.
    std::vector<std::pair<int, std::function<void()>>> scheduled;
};

// Two facts are kept apart: whether the inspector is chosen to be open, and whether it can be
// seen. Operator mode changes only the second, so leaving that mode brings the inspector back
// without a new choice.
TEST_F(RootViewModel, OperatorModeHidesTheInspectorWithoutForgettingIt) {
    defaults().set(RootView::inspectorOpenKey, true);
    model->settings().operatorMode.set(true);
    RootView& root = makeView();
    // This is the choice alone. The binding, the shell actions and the view state below combine it
    // with operator mode, so they read false.
    EXPECT_TRUE(root.isDrawerPresented());
    EXPECT_FALSE(root.inspectorBinding());
    EXPECT_FALSE(root.shellActions().isDrawerPresented);
    EXPECT_FALSE(root.viewState().inspectorVisible);
    EXPECT_EQ(root.viewState().subtitle, "Operator mode");
    // The keyboard's close request falls through while the inspector is not visible.
    EXPECT_FALSE(root.closeDrawer());
    EXPECT_TRUE(root.isDrawerPresented());
    // Turning operator mode off by other means shows it again.
    model->settings().operatorMode.set(false);
    EXPECT_TRUE(root.viewState().inspectorVisible);
    model->settings().operatorMode.set(true);
    // The toggle leaves operator mode and shows the inspector.
    root.shellActions().toggleDrawer();
    EXPECT_FALSE(model->settings().operatorMode());
    EXPECT_TRUE(root.shellActions().isDrawerPresented);
    // Now the close request closes it, and a second one falls through.
    EXPECT_TRUE(root.closeDrawer());
    EXPECT_FALSE(root.closeDrawer());
    // Closing by request is the operator's act, so it is stored; hiding through operator mode was
    // not.
    EXPECT_EQ(defaults().object(RootView::inspectorOpenKey), nlohmann::json(false));
}

TEST_F(RootViewModel, AnInspectorToldToStartClosedKeepsTheStoredChoiceUntilTheOperatorActs) {
    defaults().set(RootView::inspectorOpenKey, true);
    defaults().set(RootView::inspectorTabKey, "stream");
    RootView::Environment environment;
    environment.startWithInspectorClosed = true;
    RootView& root = makeView(std::move(environment));
    EXPECT_FALSE(root.isDrawerPresented());
    EXPECT_FALSE(root.viewState().inspectorVisible);
    // Starting closed must not write to the store, or the next normal start would lose the
    // operator's choice.
    EXPECT_EQ(defaults().object(RootView::inspectorOpenKey), nlohmann::json(true));
    // Opened again by hand, it shows the stored tab.
    root.shellActions().toggleDrawer();
    EXPECT_TRUE(root.viewState().inspectorVisible);
    EXPECT_EQ(root.drawerTab(), ShelfTab::stream);
}

TEST_F(RootViewModel, OpeningATabLeavesOperatorModeAndStoresTheTab) {
    model->settings().operatorMode.set(true);
    RootView& root = makeView();
    // Opening a tab does three things at once: it leaves operator mode, which would hide the
    // inspector, opens the inspector, and stores the tab.
    root.shellActions().openTab(ShelfTab::diagnostics);
    EXPECT_FALSE(model->settings().operatorMode());
    EXPECT_EQ(root.drawerTab(), ShelfTab::diagnostics);
    EXPECT_TRUE(root.inspectorBinding());
    EXPECT_EQ(defaults().object(RootView::inspectorTabKey), nlohmann::json("diagnostics"));
}

TEST_F(RootViewModel, AStoredTabThatNamesNoTabReadsAsClips) {
    defaults().set(RootView::inspectorTabKey, "bogus");
    EXPECT_EQ(makeView().drawerTab(), ShelfTab::clips);
    defaults().set(RootView::inspectorTabKey, "media");
    // A new view is built after the stored tab changes, so that the value is read at the start
    // again.
    EXPECT_EQ(makeView().drawerTab(), ShelfTab::media);
}

// Recordings and stream are sidebar items that have their place in the inspector. Choosing one
// opens its tab and puts the sidebar back to the item before it.
TEST_F(RootViewModel, InspectorSectionsOfTheSidebarOpenTheirTab) {
    model->settings().programDelayEnabled.set(true);
    RootView& root = makeView();
    // Gives the sidebar an item to return to: after recordings is chosen it reads replay again,
    // and in the second round dashboard.
    model->sidebar.set(SidebarItem::replay);
    model->sidebar.set(SidebarItem::recordings);
    EXPECT_EQ(root.drawerTab(), ShelfTab::recordings);
    EXPECT_TRUE(root.isDrawerPresented());
    EXPECT_EQ(model->sidebar(), SidebarItem::replay);

    model->sidebar.set(SidebarItem::dashboard);
    model->sidebar.set(SidebarItem::stream);
    EXPECT_EQ(root.drawerTab(), ShelfTab::stream);
    EXPECT_EQ(model->sidebar(), SidebarItem::dashboard);
    // The delay is on: choosing its section lands on the dashboard.
    model->sidebar.set(SidebarItem::programDelay);
    EXPECT_EQ(model->sidebar(), SidebarItem::dashboard);
}

// Choosing the delay's section with no delay running ends a review and turns the deck to replay.
// The focus held before is kept in lastFocus, here program.
TEST_F(RootViewModel, WithoutADelayTheDeckWorksInReplayFocus) {
    RootView& root = makeView();
    model->replayModel.isReviewing.set(true);
    model->deckFocus.set(DeckFocus::program);
    model->sidebar.set(SidebarItem::programDelay);
    EXPECT_FALSE(model->replayModel.isReviewing());
    EXPECT_EQ(model->deckFocus(), DeckFocus::replay);
    EXPECT_EQ(root.lastFocus(), DeckFocus::program);

    // The sidebar is written only when it differs: no change is announced for an equal value.
    int sidebarChanges = 0;
    Connection counting = model->sidebar.connect([&](SidebarItem) { ++sidebarChanges; });
    model->sidebar.set(SidebarItem::dashboard);
    // The one change is the test's own. A further change announced by the view in answer would
    // make it 2.
    EXPECT_EQ(sidebarChanges, 1);
}

// The signal carries the model that made the take, and the view compares it with its own. A take
// from another app state leaves the inspector open.
TEST_F(RootViewModel, TheInspectorClosesAfterATakeOfThisModelOnly) {
    RootView& root = makeView();
    root.setInspectorBinding(true);
    test::FakeAppState other;
    model->deckDidTake.emit(other.state.get());
    EXPECT_TRUE(root.isDrawerPresented());
    model->deckDidTake.emit(model.state.get());
    EXPECT_FALSE(root.isDrawerPresented());
}

// Clearing the pending source looks the same whether it was taken or cancelled. The view tells
// them apart by whether Program now shows that source.
TEST_F(RootViewModel, APendingSourceClosesTheInspectorOnlyWhenTaken) {
    RootView& root = makeView();
    root.setInspectorBinding(true);
    // Cancelled: Program keeps its old source.
    model->streamsModel.pendingProgramSource.set(ProgramSource::replay);
    model->streamsModel.pendingProgramSource.set(std::nullopt);
    EXPECT_TRUE(root.isDrawerPresented());
    // Taken: Program now shows the source that was pending.
    model->streamsModel.pendingProgramSource.set(ProgramSource::replay);
    // Program has to change before the pending source is cleared, because the clearing is the
    // moment at which the two are compared.
    model->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::replay; });
    model->streamsModel.pendingProgramSource.set(std::nullopt);
    EXPECT_FALSE(root.isDrawerPresented());
}

// Connecting is not enough to close the inspector; only reaching live does. Opening an archive
// also drops a source still waiting to be taken to Program, while closing the archive leaves one
// alone.
TEST_F(RootViewModel, GoingLiveClosesTheInspectorAndOpeningAnArchiveClearsThePendingSource) {
    RootView& root = makeView();
    root.setInspectorBinding(true);
    model->stream.mutate([](StreamStatus& status) { status.state = StreamState::connecting(); });
    EXPECT_TRUE(root.isDrawerPresented());
    model->stream.mutate([](StreamStatus& status) { status.state = StreamState::live(Date{}); });
    EXPECT_FALSE(root.isDrawerPresented());

    model->streamsModel.pendingProgramSource.set(ProgramSource::media);
    ArchiveStatus archive;
    archive.name = "Final";
    archive.url = "/shows/Final";
    model->replayModel.archive.set(archive);
    EXPECT_FALSE(model->streamsModel.pendingProgramSource());
    EXPECT_EQ(root.viewState().title, "Archive \u2014 Final");
    // Closing the archive changes nothing.
    model->streamsModel.pendingProgramSource.set(ProgramSource::media);
    model->replayModel.archive.set(std::nullopt);
    EXPECT_EQ(model->streamsModel.pendingProgramSource(), ProgramSource::media);
}

TEST_F(RootViewModel, StartupOpensTheMixerWindowBeforeTheWaitAndTheChecklistAfter) {
    defaults().set(RootView::mixerPlacementKey, "window");
    RootView& root = makeView();
    root.startupTask();
    EXPECT_EQ(opened, std::vector<std::string>{"audio-mixer"});
    // Stops before scheduled[0] is used if nothing was queued.
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].first, 1000);
    EXPECT_FALSE(root.isChecklistPresented());
    // Runs the delayed step by hand. The checklist must appear only now, while the mixer window
    // was already requested before the wait.
    scheduled[0].second();
    EXPECT_TRUE(root.isChecklistPresented());  // no input, no stream, never closed
    // Closing the checklist stores that it was seen, which also ends the first run.
    root.checklistDidClose();
    EXPECT_EQ(defaults().object(RootView::checklistSeenKey), nlohmann::json(true));
    EXPECT_FALSE(root.isFirstRun());
}

TEST_F(RootViewModel, TestAndSnapshotRunsSkipTheStartupTask) {
    // With this placement a normal start would open the mixer at once, so the empty list proves
    // that the task was skipped.
    defaults().set(RootView::mixerPlacementKey, "window");
    RootView::Environment environment;
    environment.skipStartupTask = true;
    makeView(std::move(environment)).startupTask();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(scheduled.empty());
}

TEST_F(RootViewModel, KeyHelpTogglesTheKeysWindow) {
    bool keysOpen = false;
    RootView::Environment environment;
    // Captured by reference, so the view sees the change made between the two calls. The recording
    // callback opens no window, and the test has to set the flag itself.
    environment.isKeyHelpOpen = [&] { return keysOpen; };
    RootView& root = makeView(std::move(environment));
    root.shellActions().showKeyHelp();
    keysOpen = true;
    root.shellActions().showKeyHelp();
    EXPECT_EQ(opened, std::vector<std::string>{"keys"});
    EXPECT_EQ(dismissed, std::vector<std::string>{"keys"});
}

}  // namespace
}  // namespace velmorant
