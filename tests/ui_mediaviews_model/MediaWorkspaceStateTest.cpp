// The Media pane's state over a test model and a real media library in a scratch folder, with the
// engines faked: initial values, requests, selection pruning and order, removal with its
// refusals, the name prompts and folder deletion, and the take of media through Preview.
#include <gtest/gtest.h>

#include "MediaLibraryFixture.h"
#include "ModelTestSupport.h"
#include "ui/mediaviews/model/MediaTake.h"
#include "ui/mediaviews/model/MediaWorkspaceState.h"
#include "app/MediaPanels.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using MediaWorkspaceStateTest = test::MediaLibraryFixture;

// Each test builds a pane over the fixture's state, drives it through setters, requests or library
// changes, and reads back the pane, the library and the alerts. Library changes reach the state by
// way of settle(), so the tests call it before they read the outcome. The pane answers requests,
// import reports and outside folder changes once installReactions() has run, which is why tests of
// those call it and others leave it out. The take road is tested apart, on a deck of plain lambdas
// that records its calls.
TEST_F(MediaWorkspaceStateTest, StartsOnAllMediaAndPicksPreShowOnFirstAppearance) {
    // Stored before the pane is built, because the pane takes its layout from the settings at
    // construction.
    state->settings().defaults()->set(MediaWorkspaceState::layoutKey, "list");
    MediaWorkspaceState pane(*state, true);
    EXPECT_EQ(pane.source(), MediaPoolSource::all());
    EXPECT_TRUE(pane.selectedAssets().empty());
    EXPECT_EQ(pane.layout(), MediaPoolLayout::list);
    EXPECT_EQ(pane.sort(), MediaPoolSort::name);
    EXPECT_TRUE(pane.playlistExpanded());
    EXPECT_EQ(pane.selectedPlaylistID(), std::nullopt);
    // Building the pane selects no playlist; the first appearance does, so the two checks around
    // this call have to stay on their sides.
    pane.appeared();
    ASSERT_TRUE(state->preShowPlaylist());
    EXPECT_EQ(pane.selectedPlaylistID(), state->preShowPlaylist()->id);

    MediaWorkspaceState::SnapshotOptions preset;
    preset.layout = MediaPoolLayout::grid;
    // The stored layout is still list here, so grid can only come from the preset.
    EXPECT_EQ(MediaWorkspaceState(*state, false, preset).layout(), MediaPoolLayout::grid) << "a preset layout wins";
}

TEST_F(MediaWorkspaceStateTest, ShowPlaylistRequestsAreClearedAtOnceAndRunEveryTime) {
    MediaWorkspaceState pane(*state, true);
    // Set before installReactions() on purpose: installing must react to later changes only, not
    // to the value it finds.
    state->mediaPoolRequest.set(MediaPoolRequest{MediaPoolRequest::Kind::addFromYouTube, std::nullopt});
    pane.installReactions();
    EXPECT_FALSE(pane.showYouTube()) << "a request present at install waits for the first appearance";

    const Uuid playlist = Uuid::random();
    // Collapsed first, so that the expanded state checked below can only come from the request.
    pane.setPlaylistExpanded(false);
    state->mediaPoolRequest.set(MediaPoolRequest{MediaPoolRequest::Kind::showPlaylist, playlist});
    // The request is emptied while it is being handled. Without that, setting an equal request
    // later might not count as a change, and the second half of this test would fail.
    EXPECT_EQ(state->mediaPoolRequest(), std::nullopt);
    // The id belongs to no playlist in the library; the request selects it without looking it up.
    EXPECT_EQ(pane.selectedPlaylistID(), playlist);
    EXPECT_TRUE(pane.playlistExpanded());

    pane.setPlaylistExpanded(false);
    state->mediaPoolRequest.set(MediaPoolRequest{MediaPoolRequest::Kind::showPlaylist, playlist});
    EXPECT_TRUE(pane.playlistExpanded()) << "the same request again runs again";
}

/// The open panel's stand-in: answers with the files it was given and counts its showings.
struct ChosenFiles final : MediaPanels {
    std::vector<std::filesystem::path> files;
    // Lets a test tell a panel that was never opened from one that was opened and returned
    // nothing.
    int shown = 0;
    std::vector<std::filesystem::path> chooseFiles(const OpenPanelRequest&) override {
        ++shown;
        return files;
    }
    bool askRelinkAll(const std::string&, const std::string&) override { return false; }
};

TEST_F(MediaWorkspaceStateTest, AddMediaOpensThePanelOnTheNextTurnWithTheFolderOfTheRequest) {
    const Uuid folder = library->addFolder("Show").id;
    settle();
    const auto red = picture("red.png");
    auto panels = std::make_shared<ChosenFiles>();
    panels->files = {red};
    state->mediaPanels = panels;

    MediaWorkspaceState pane(*state, false);
    std::vector<std::function<void()>> later;
    // Replaces the pane's way to postpone work with a queue the test empties by hand, which makes
    // the moment between request and panel visible. It is set before the request arrives, or the
    // work would go elsewhere.
    pane.defer = [&](std::function<void()> work) { later.push_back(std::move(work)); };
    pane.installReactions();
    // The folder that the import has to end up in, since it is the source shown when the request
    // is set.
    pane.setSource(MediaPoolSource::folder(folder));
    state->mediaPoolRequest.set(MediaPoolRequest{MediaPoolRequest::Kind::addMedia, std::nullopt});
    EXPECT_EQ(state->mediaPoolRequest(), std::nullopt);
    EXPECT_EQ(panels->shown, 0) << "not during the current update";
    ASSERT_EQ(later.size(), 1u);

    // The source changes between the request and the postponed work. If the work read the source
    // only when it runs, the asset would land outside the folder.
    pane.setSource(MediaPoolSource::all());
    // Stands for the next turn of the event loop: the panel opens now and its files are imported.
    later.front()();
    settle();
    EXPECT_EQ(panels->shown, 1);
    const auto& assets = state->mediaModel.mediaDocument().assets;
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets.front().folderID, folder) << "the folder shown when the request came";
}

TEST_F(MediaWorkspaceStateTest, FollowsImportsAndTheFoldersOfTheLibrary) {
    const MediaFolder show = library->addFolder("Show");
    settle();
    const auto a = add("a", show.id), b = add("b", show.id);
    MediaImportReport earlier;
    earlier.added = {a.id};
    state->lastMediaImportReport.set(earlier);
    MediaWorkspaceState pane(*state, false);
    pane.installReactions();
    EXPECT_TRUE(pane.selectedAssets().empty()) << "the report present at install selects nothing";

    MediaImportReport report;
    // b comes first although a was added to the library first, so the anchor check below shows
    // that the anchor is the first id of the report and not the first in the library.
    report.added = {b.id, a.id};
    state->lastMediaImportReport.set(report);
    EXPECT_EQ(pane.selectedAssets(), (std::set<Uuid>{a.id, b.id}));
    EXPECT_EQ(pane.anchorID(), b.id);
    // A report with no added ids must leave the earlier selection alone instead of clearing it.
    report.added.clear();
    report.summary = "Added 0 items.";
    state->lastMediaImportReport.set(report);
    EXPECT_EQ(pane.selectedAssets(), (std::set<Uuid>{a.id, b.id})) << "an import that added nothing";

    pane.setSource(MediaPoolSource::folder(show.id));
    EXPECT_EQ(pane.source().title(pane.folders()), "Show");
    library->removeFolder(show.id);  // removed elsewhere, e.g. by another window
    settle();
    // A folder that is gone can't stay the source, so the pane falls back to All Media by itself.
    EXPECT_EQ(pane.source(), MediaPoolSource::all());
    EXPECT_EQ(pane.currentFolder(), std::nullopt);
}

TEST_F(MediaWorkspaceStateTest, PruningKeepsWhatStaysVisibleAndNeverRestores) {
    const auto a = add("Clip A"), b = add("Clip B"), c = add("Other");
    MediaWorkspaceState pane(*state, false);
    pane.installReactions();
    pane.setSelectedAssets({a.id, b.id, c.id});
    // The anchor is put on the asset the search will hide, so that pruning has to clear it along
    // with the selection.
    pane.setAnchorID(c.id);
    // The search ignores case: clip finds Clip A and Clip B, but not Other.
    pane.setSearch("clip");
    EXPECT_EQ(pane.selectedAssets(), (std::set<Uuid>{a.id, b.id}));
    EXPECT_EQ(pane.anchorID(), std::nullopt);
    pane.setSearch("");
    EXPECT_EQ(pane.selectedAssets(), (std::set<Uuid>{a.id, b.id})) << "clearing the search brings nothing back";

    pane.setAnchorID(b.id);
    // Selection and anchor are separate: the anchor is cleared when its asset is no longer
    // visible, not when it is no longer selected.
    pane.setSelectedAssets({a.id});
    pane.pruneSelection();
    EXPECT_EQ(pane.anchorID(), b.id) << "a visible anchor stays although it is not selected";
}

TEST_F(MediaWorkspaceStateTest, PoolFollowsARenameThatKeepsTheCount) {
    auto b = add("b");
    const auto a = add("a");
    MediaWorkspaceState pane(*state, false);
    // This first read also gives the pane a chance to keep a sorted list, which the rename then
    // has to outdate.
    ASSERT_EQ(pane.poolAssets().front().id, a.id);
    // A digit sorts before letters, so b moves ahead of a. There are two assets before and after,
    // so a pane that watched only their number would miss the change.
    b.name = "0 first";
    library->update(b);
    settle();
    EXPECT_EQ(pane.poolAssets().front().id, b.id) << "the names are collated again for the new document";
}

TEST_F(MediaWorkspaceStateTest, OrderedSelectionListsShownThenHiddenInLibraryOrder) {
    const auto a = add("a"), b = add("b"), c = add("c"), d = add("d"), e = add("e");
    MediaWorkspaceState pane(*state, false);
    // The random id stands for a selected asset the library no longer holds; it must not appear in
    // the result.
    pane.setSelectedAssets({a.id, b.id, c.id, d.id, e.id, Uuid::random()});
    const std::vector<MediaAsset> shown{e, c, a};
    // Selected assets that are shown come first in shown order, e, c, a. The hidden ones follow in
    // library order, b, d, the order in which they were added.
    EXPECT_EQ(pane.orderedSelection(shown), (std::vector<Uuid>{e.id, c.id, a.id, b.id, d.id}));
    pane.setSelectedAssets({});
    EXPECT_TRUE(pane.orderedSelection(shown).empty());
}

TEST_F(MediaWorkspaceStateTest, RemovalRefusesABlockedAssetAndConfirmsTheRest) {
    const auto onAir = add("Opener"), free = add("Bumper");
    putOnProgram(onAir);
    MediaWorkspaceState pane(*state, false);

    // When nothing in the request can be removed, no confirmation is opened; an alert gives the
    // reason instead.
    pane.requestRemove({onAir.id});
    EXPECT_EQ(pane.pendingRemoval(), std::nullopt);
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"Can't remove Opener"});
    EXPECT_EQ(state->alertsModel.alerts().front().detail, "Opener is on Program. Take another source to Program first.");

    pane.setSelectedAssets({onAir.id, free.id});
    // One removable asset is enough to ask. The blocked one stays in the pending set, so the title
    // counts 2, and the message says why it will stay.
    pane.requestRemove({onAir.id, free.id});
    ASSERT_EQ(pane.pendingRemoval(), (std::set<Uuid>{onAir.id, free.id}));
    EXPECT_EQ(pane.removalTitle(), "Remove 2 items from Media?");
    EXPECT_EQ(pane.removalMessage({onAir.id, free.id}),
              "The files stay on disk. They're also taken out of every playlist. Opener is on Program. Take another "
              "source to Program first. It stays in Media.");
    // Blocked assets are left out at this point: only free goes, and the selection loses its id
    // while onAir stays selected.
    pane.confirmRemoval();
    settle();
    EXPECT_EQ(pane.pendingRemoval(), std::nullopt);
    EXPECT_EQ(state->assetsByID().count(free.id), 0u);
    EXPECT_EQ(state->assetsByID().count(onAir.id), 1u);
    EXPECT_EQ(pane.selectedAssets(), std::set<Uuid>{onAir.id});
}

TEST_F(MediaWorkspaceStateTest, RemovalTitles) {
    const auto named = add("<b>A&B</b>");
    MediaWorkspaceState pane(*state, false);
    // With no removal pending there is no title.
    EXPECT_EQ(pane.removalTitle(), "");
    pane.requestRemove({named.id});
    // A single asset is named in curly quotes, its markup characters untouched.
    EXPECT_EQ(pane.removalTitle(), "Remove \u201C<b>A&B</b>\u201D from Media?");
    // The message follows the number: one asset gives It's, where two gave They're.
    EXPECT_EQ(pane.removalMessage({named.id}), "The files stay on disk. It's also taken out of every playlist.");
    pane.cancelRemoval();
    pane.requestRemove({Uuid::random()});
    EXPECT_EQ(pane.removalTitle(), "Remove 1 item from Media?") << "an id gone from the library";
    pane.confirmRemoval();  // removing ids the library no longer holds changes nothing
    settle();
    EXPECT_EQ(state->assetsByID().count(named.id), 1u);
    // Unknown ids count towards the number: two random ones and the known one make 3.
    pane.requestRemove({Uuid::random(), Uuid::random(), named.id});
    EXPECT_EQ(pane.removalTitle(), "Remove 3 items from Media?");
}

TEST_F(MediaWorkspaceStateTest, NamePromptsTrimAndIgnoreBlankNames) {
    MediaWorkspaceState pane(*state, true);
    pane.setPlaylistExpanded(false);
    // Blanks and the line break around the name are trimmed before it is used, so the playlist is
    // found under Show.
    pane.setNameText("  Show \n");
    // commitName() takes its name from nameText(), so the text has to be set first; the request
    // only says what to create or rename.
    pane.commitName(MediaPoolNameRequest::newPlaylist());
    settle();
    EXPECT_EQ(pane.nameText(), "");
    const auto& playlists = state->mediaModel.mediaDocument().playlists;
    const auto made = std::find_if(playlists.begin(), playlists.end(), [](const auto& p) { return p.name == "Show"; });
    ASSERT_NE(made, playlists.end());
    // A new playlist becomes the selected one and opens the playlist area, which was collapsed
    // above.
    EXPECT_EQ(pane.selectedPlaylistID(), made->id);
    EXPECT_TRUE(pane.playlistExpanded());

    const size_t folders = library->document().folders.size();
    // A name of blanks only creates nothing, but the text is still cleared, so the next prompt
    // starts empty.
    pane.setNameText(" \t ");
    pane.commitName(MediaPoolNameRequest::newFolder());
    settle();
    EXPECT_EQ(library->document().folders.size(), folders);
    EXPECT_EQ(pane.nameText(), "");

    EXPECT_EQ(MediaPoolNameRequest::newFolder().id(), "newFolder");
    // The id is built from the folder's id and not its name, so it can borrow the playlist's id
    // here and tells prompts for different folders apart.
    EXPECT_EQ(MediaPoolNameRequest::renameFolder(MediaFolder{made->id, "x"}).id(), "folder-" + made->id.toString());
    EXPECT_EQ(MediaPoolNameRequest::renamePlaylist(*made).promptTitle(), "Rename Playlist");
    EXPECT_EQ(MediaPoolNameRequest::newPlaylist().confirmTitle(), "Create");
}

TEST_F(MediaWorkspaceStateTest, DeletingTheShownFolderLeavesItFirst) {
    const MediaFolder folder = library->addFolder("Show");
    settle();
    const auto inside = add("inside", folder.id);
    MediaWorkspaceState pane(*state, false);
    pane.installReactions();
    pane.setSource(MediaPoolSource::folder(folder.id));
    ASSERT_EQ(pane.currentFolder(), folder);
    bool folderStillThere = false;
    // Connected after setSource() above, so that the switch into the folder is not recorded. The
    // lambda reads the library at the moment the source changes: true means the folder still
    // existed then. Deleting first would leave the pane, for a while, on a source that no longer
    // exists.
    QObject::connect(&pane, &MediaWorkspaceState::sourceChanged, [&] {
        const auto folders = library->document().folders;
        folderStillThere = std::find(folders.begin(), folders.end(), folder) != folders.end();
    });
    pane.setFolderToDelete(folder);
    pane.confirmFolderDeletion();
    settle();
    EXPECT_TRUE(folderStillThere) << "the pool switched to All Media before the folder went";
    EXPECT_EQ(pane.source(), MediaPoolSource::all());
    EXPECT_EQ(pane.folderToDelete(), std::nullopt);
    // Deleting a folder does not delete its media: the asset is still in the library, now without
    // a folder.
    EXPECT_EQ(state->assetsByID().at(inside.id).folderID, std::nullopt);
}

// Uses a bare fake state instead of the library fixture. Creating and deleting a folder must then
// pass without a crash, a folder or an alert.
TEST(MediaWorkspaceWithoutServices, LibraryOperationsDoNothing) {
    test::FakeAppState state;
    MediaWorkspaceState pane(*state, false);
    pane.setNameText("Show");
    pane.commitName(MediaPoolNameRequest::newFolder());
    pane.setFolderToDelete(MediaFolder{Uuid::random(), "x"});
    pane.confirmFolderDeletion();
    EXPECT_TRUE(pane.folders().empty());
    EXPECT_TRUE(state->alertsModel.alerts().empty());
}

// The take road, over a recording deck.
struct RecordingDeck {
    std::optional<ProgramSource> pending;
    std::optional<MediaTallyInputs::Cue> cue;
    /// Take may run.
    std::optional<std::optional<std::pair<std::string, std::string>>> refusal;
    // Keeps takes and refusals in one list, so a check of the whole list also proves that nothing
    // else was called.
    std::vector<std::string> calls;
    // The lambdas hold this and read the fields when they are called, so a test may change a field
    // between takes, but the recorder has to outlive the deck it hands out.
    MediaTakeDeck deck() {
        return {[this] { return pending; }, [this] { return cue; }, [this] { return refusal; },
                [this] { calls.push_back("take"); },
                [this](const std::string& t, const std::string& d) { calls.push_back("refuse " + t + " / " + d); }};
    }
};

TEST(MediaTakeTest, Road) {
    const Uuid asset = Uuid::random(), other = Uuid::random(), playlist = Uuid::random();
    {
        RecordingDeck r;
        // Any waiting take blocks the road before the cue step: the callback must not run, and the
        // refusal tells the user how to go on.
        r.pending = ProgramSource::replay;
        bool cued = false;
        takeMediaToProgram(r.deck(), asset, std::nullopt, std::nullopt, [&] { cued = true; });
        EXPECT_FALSE(cued);
        EXPECT_EQ(r.calls, std::vector<std::string>{
                               "refuse Take Vazaro is waiting / Take or cancel it first (Return or Esc), then take the media."});
    }
    {
        RecordingDeck r;
        // The cue step does nothing here because Preview already holds the asset. Outside a
        // playlist the missing index matches the cue's 0, so the take goes ahead.
        r.cue = MediaTallyInputs::Cue{asset, std::nullopt, 0};
        takeMediaToProgram(r.deck(), asset, std::nullopt, std::nullopt, [] {});
        EXPECT_EQ(r.calls, std::vector<std::string>{"take"});
    }
    {
        RecordingDeck r;  // the cue step failed: Preview still holds other media
        r.cue = MediaTallyInputs::Cue{other, std::nullopt, 0};
        takeMediaToProgram(r.deck(), asset, std::nullopt, std::nullopt, [] {});
        EXPECT_TRUE(r.calls.empty());
    }
    {
        RecordingDeck r;
        r.cue = MediaTallyInputs::Cue{asset, std::nullopt, 0};
        // The outer optional says that the take is refused, the inner one carries title and detail
        // for the user.
        r.refusal = std::optional<std::pair<std::string, std::string>>{
            {"Already on Program", "Opener is playing on Program. Press Esc to clear Preview."}};
        takeMediaToProgram(r.deck(), asset, std::nullopt, std::nullopt, [] {});
        EXPECT_EQ(r.calls, std::vector<std::string>{
                               "refuse Already on Program / Opener is playing on Program. Press Esc to clear Preview."});
    }
    {
        RecordingDeck r;
        r.cue = MediaTallyInputs::Cue{asset, playlist, 3};
        // Asset and playlist match, but index 2 is not the cued 3. The same asset can stand in a
        // playlist more than once, so this must not count as the cued entry.
        takeMediaToProgram(r.deck(), asset, playlist, 2, [] {});
        EXPECT_TRUE(r.calls.empty()) << "another index of the playlist";
        // Sets the outer optional with an empty inner one: refused, with no text to show. Writing
        // std::nullopt instead would clear the outer one and let the take run.
        r.refusal = std::optional<std::pair<std::string, std::string>>{};
        takeMediaToProgram(r.deck(), asset, playlist, 3, [] {});
        EXPECT_TRUE(r.calls.empty()) << "the deck refuses without a word";
    }
}

TEST_F(MediaWorkspaceStateTest, CueAssetSelectsAloneAndDoesNotCueTwice) {
    const auto a = add("a"), b = add("b");
    MediaWorkspaceState pane(*state, false);
    // Two assets are selected so that the later check shows the selection shrinking to the cued
    // one.
    pane.setSelectedAssets({a.id, b.id});
    state->mediaPreviewCue.set(MediaCue{a.id, std::nullopt, 0, "a", false});
    // Counted after the cue is in place, so that a call made by cueAsset() itself would show as a
    // difference.
    const auto callsBefore = services->calls().size();
    pane.cueAsset(a);
    EXPECT_EQ(pane.selectedAssets(), std::set<Uuid>{a.id});
    EXPECT_EQ(pane.anchorID(), a.id);
    EXPECT_EQ(services->calls().size(), callsBefore) << "Preview already holds it alone";

    // A missing file: the cue step alerts once and Preview keeps its cue, so nothing is taken.
    pane.takeToProgram(b);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Can't play b"});
    // Still a, not b: a failed cue must not empty Preview or replace what it holds.
    EXPECT_EQ(state->mediaPreviewCue()->assetID, a.id);
}

}  // namespace
}  // namespace velmorant
