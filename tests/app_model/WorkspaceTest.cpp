/*
 * Checks how switching between workspaces rewrites the layout keys in a key-value store and moves
 * the deck focus on the app state. A test writes keys by hand as an operator's drags would,
 * selects a workspace and reads the same store back, so the order of writes and selections is the
 * scenario itself. A switch saves the outgoing layout under a key that ends in the outgoing
 * workspace's name, then applies the incoming workspace's saved layout, or its preset when there
 * is no usable one. The menu test at the end works from the stored text alone and needs neither
 * store nor state.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/Workspace.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

using nlohmann::json;

// Members are initialised in declaration order, so `store_` has to stay above `state_`, whose
// initialiser passes it on. State and tests then look at one store.
class Workspaces : public testing::Test {
protected:
    std::shared_ptr<InMemoryDefaultsStore> store_ = std::make_shared<InMemoryDefaultsStore>();
    std::unique_ptr<AppState> state_ = test::makeState(store_);

    void select(Workspace workspace) { WorkspaceSwitcher::select(workspace, state_.get(), store_.get()); }
    // An empty optional means the key is absent, which is how the tests tell a removed key from
    // one that holds some value.
    std::optional<json> value(const std::string& key) const { return store_->object(key); }
};

TEST_F(Workspaces, EachWorkspaceGetsItsOwnLayoutBack) {
    // The operator's live arrangement, some of it dragged.
    store_->set("deck.stage.height", 512.5);
    store_->set("deck.inputs.height", 140.0);
    store_->set("audioMixerWidth", 333.0);
    store_->set("audioMixerCollapsed", false);
    store_->set("audioMixerCollapsedStrips", "a,b");
    store_->set("audioMixerCompact", true);
    store_->set("deck.stage.previewShare", 0.4);
    store_->set("deck.inspectorTab", "media");
    // Taken before the first switch, because that switch overwrites the keys. No workspace text is
    // stored yet, which counts as live, so this arrangement is expected under live's layout key
    // below.
    const json live = WorkspaceSwitcher::snapshot(*store_);

    select(Workspace::delay);
    EXPECT_EQ(value("deck.workspace"), json("delay"));
    // Delay has no saved layout yet, so its preset applies: the dragged 140 becomes 58.
    EXPECT_EQ(value("deck.inputs.height"), json(58.0));
    EXPECT_EQ(value("audioMixerCollapsed"), json(true));
    EXPECT_EQ(value("audioMixerPlacement"), json("docked"));
    EXPECT_EQ(value("deck.inspectorOpen"), json(false));
    // Keys for which the preset has no value are removed, not left over from live; otherwise
    // live's 512.5 stage height would leak into delay.
    for (const char* removed : {"deck.stage.height", "deck.stage.previewShare", "audioMixerWidth",
                                "audioMixerCollapsedStrips", "audioMixerCompact", "deck.inspectorTab"})
        EXPECT_EQ(value(removed), std::nullopt) << removed;
    EXPECT_EQ(value("deck.workspace.layout.live"), live);

    // This value exists only in the working key. Leaving for live has to save it, or the last
    // switch would bring back the preset's 58 instead of 77.
    store_->set("deck.inputs.height", 77.0);  // dragged in delay
    select(Workspace::live);
    EXPECT_EQ(WorkspaceSwitcher::snapshot(*store_), live);
    EXPECT_EQ(value("deck.workspace"), json("live"));
    select(Workspace::delay);
    EXPECT_EQ(value("deck.inputs.height"), json(77.0));
}

TEST_F(Workspaces, AMixerInItsOwnWindowStaysThereAndIsRememberedAsSo) {
    store_->set("audioMixerPlacement", "window");
    // The store starts as live, so each step is a real switch and the round ends in live again.
    // Delay's preset docks the mixer in the test above, yet "window" has to survive here.
    for (Workspace workspace : {Workspace::stream, Workspace::replay, Workspace::delay, Workspace::live})
        select(workspace);
    EXPECT_EQ(value("audioMixerPlacement"), json("window"));
    EXPECT_EQ(value("deck.workspace.layout.stream")->at("audioMixerPlacement"), json("window"));

    // Docked again, coming back to a workspace that was left with the mixer in its window.
    store_->set("audioMixerPlacement", "docked");
    // The "docked" just written belongs to live. Stream was left with "window" during the loop,
    // and its saved layout wins.
    select(Workspace::stream);
    EXPECT_EQ(value("audioMixerPlacement"), json("window"));
}

TEST_F(Workspaces, AnUnreadableSavedLayoutOrCurrentTextFallsBack) {
    store_->set("deck.workspace.layout.stream", "not a dictionary");
    store_->set("deck.workspace", "studio");
    store_->set("deck.stage.height", 400.0);
    select(Workspace::stream);
    EXPECT_EQ(WorkspaceSwitcher::snapshot(*store_), WorkspaceLayout::preset(Workspace::stream));
    // The unknown text counted as live, so live's layout was saved.
    EXPECT_EQ(value("deck.workspace.layout.live")->at("deck.stage.height"), json(400.0));
    EXPECT_EQ(WorkspaceSwitcher::current(*store_), Workspace::stream);
}

TEST_F(Workspaces, ReChoosingTheCurrentWorkspaceAppliesNothingButStillFocuses) {
    select(Workspace::replay);
    store_->set("deck.inspectorTab", "media");
    state_->deckFocus.set(DeckFocus::program);
    const auto keysBefore = store_->keys();
    select(Workspace::replay);
    EXPECT_EQ(value("deck.inspectorTab"), json("media"));
    // Saving on the second selection would add a layout key for replay, so equal key lists show
    // that the save step was skipped as well.
    EXPECT_EQ(store_->keys(), keysBefore);
    EXPECT_EQ(state_->deckFocus(), DeckFocus::replay);
}

TEST_F(Workspaces, TheFocusStepFollowsTheDelayTheSidebarAndTheArchive) {
    struct Row {
        Workspace workspace;
        bool delayOn, archiveOpen;
        SidebarItem sidebar;
        DeckFocus expected;
    } rows[] = {
        {Workspace::delay, true, false, SidebarItem::replay, DeckFocus::program},
        {Workspace::delay, false, false, SidebarItem::replay, DeckFocus::replay},
        {Workspace::delay, true, true, SidebarItem::replay, DeckFocus::replay},
        {Workspace::delay, true, false, SidebarItem::dashboard, DeckFocus::replay},
        {Workspace::replay, true, false, SidebarItem::replay, DeckFocus::program},
        {Workspace::replay, false, false, SidebarItem::dashboard, DeckFocus::replay},
        {Workspace::stream, true, false, SidebarItem::dashboard, DeckFocus::program},
    };
    for (const Row& row : rows) {
        // A fresh store for each row keeps an earlier row's selection from turning this one into a
        // re-choice of the current workspace.
        auto store = std::make_shared<InMemoryDefaultsStore>();
        auto state = test::makeState(store);
        state->settings().programDelayEnabled.set(row.delayOn);
        if (row.archiveOpen) state->replayModel.archive.set(ArchiveStatus{});
        state->sidebar.set(row.sidebar);
        // Delay rows start from replay, so "program" proves a move and "replay" proves that none
        // happened. The other rows start from program: the sixth moves to replay, the seventh
        // stays.
        state->deckFocus.set(row.workspace == Workspace::delay ? DeckFocus::replay : DeckFocus::program);
        WorkspaceSwitcher::select(row.workspace, state.get(), nullptr);
        EXPECT_EQ(state->deckFocus(), row.expected) << int(row.workspace) << row.delayOn << row.archiveOpen;
        // Without a suite, the model's own settings suite is used.
        EXPECT_EQ(store->object("deck.workspace"), json(std::string(info(row.workspace).rawValue)));
    }
}

TEST(WorkspaceMenu, ItemsAreCheckedByTheStoredTextWithCtrlDigits) {
    const auto items = workspaceMenuItems(std::string("delay"));
    ASSERT_EQ(items.size(), 4u);
    const std::vector<std::string> titles{"Live Production", "Delay Editing", "Vazaro", "Stream Monitoring"};
    for (size_t n = 0; n < items.size(); ++n) {
        EXPECT_EQ(items[n].title, titles[n]);
        EXPECT_EQ(items[n].shortcut, "Ctrl+" + std::to_string(n + 1));
        EXPECT_EQ(items[n].checked, n == 1);
    }
    // Unknown text checks no item, although the switcher treats it as live. Missing text checks
    // the first item.
    for (const auto& item : workspaceMenuItems(std::string("studio"))) EXPECT_FALSE(item.checked);
    EXPECT_TRUE(workspaceMenuItems(std::nullopt)[0].checked);
}

}  // namespace
}  // namespace velmorant
