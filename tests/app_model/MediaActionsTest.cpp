// The model's media and holding actions over a real media library in a scratch folder, with the
// engines faked: imports and their counters, relinking, removal with its refusals, playlist
// edits, the holding media and the media workspace requests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AppTestSupport.h"
#include "app/MediaCueChoice.h"
#include "media/MediaPlayer.h"
#include "media/MediaLibrary.h"
#include "media/ThumbnailService.h"
#include "support/ColourPictures.h"
#include "support/TestSupport.h"
#include "app/MediaPanels.h"
#include "control/DeckCue.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

const std::filesystem::path& fixtureFolder() { return test::colourPictures(); }

/// The open panel and the relink question, answered from a script; what was asked is kept.
class ScriptedPanels final : public MediaPanels {
public:
    // Answers are used up from the front, one for each request. When none is left the panel
    // returns an empty list, which stands for a cancelled panel, so a test that scripts nothing
    // imports nothing.
    std::vector<std::vector<std::filesystem::path>> answers;
    std::vector<OpenPanelRequest> requests;
    bool relinkAll = true;
    std::vector<std::pair<std::string, std::string>> questions;

    std::vector<std::filesystem::path> chooseFiles(const OpenPanelRequest& request) override {
        requests.push_back(request);
        if (answers.empty()) return {};
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // The question is recorded before the scripted answer is given. The answer is yes unless a
    // test changes relinkAll.
    bool askRelinkAll(const std::string& message, const std::string& informativeText) override {
        questions.emplace_back(message, informativeText);
        return relinkAll;
    }
};

// Fixture that joins a real MediaLibrary, the model and fake engines. A model action edits the
// library, the library commits a document, and the listener set up below copies it back into the
// model; calls to the engines end in the fake's list. Library work finishes away from the caller,
// so tests call settle() before they read a result that depends on it.
class MediaActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(fixtureFolder().empty());
        // DeckCue is shared by the whole process, so a cue left by an earlier test would show up
        // here; TearDown resets it again for the tests that follow.
        DeckCue::shared().reset();
        state = test::makeState();
        library = std::make_shared<MediaLibrary>(scratch.path() / "library",
                                                 std::make_shared<ThumbnailService>(scratch.path() / "thumbs"),
                                                 test::mainExecutor());
        // As the coordinator does: every committed library document reaches the model.
        documents = library->connectChange([this](const MediaLibrary::Document& document) {
            // Only assets and playlists are passed on. Folders stay with the library, so the model
            // has none to show once its services are gone.
            state->mediaModel.mediaDocument.forceSet(MediaDocument{document.assets, document.playlists});
        });
        // The fake holds a plain pointer; the fixture's own shared_ptr is what keeps the library
        // alive behind it.
        services->library = library.get();
        state->services.forceSet(services);
        state->mediaPanels = panels;
        settle();
        // Cleared after settling, so that an alert raised while the library starts up cannot end
        // up in a test's exact comparison.
        state->alertsModel.alerts.set({});
    }
    void TearDown() override {
        // The order matters: the library stops first, then whatever it had already posted runs
        // while the model and the listener are still there, and only then is the listener cut off.
        library->shutdown();
        test::mainExecutor().drain();
        documents.disconnect();
        DeckCue::shared().reset();
    }

    // Waits for the library's own work first, because that work posts its results to the main
    // executor, and then runs what was posted. It is one round: work that a drained callback gives
    // the library may still be going on return.
    void settle() {
        library->waitForPendingWork();
        test::mainExecutor().drain();
    }
    /// A copy of a fixture picture at `name` in the scratch media folder.
    std::filesystem::path picture(const std::string& colour, const std::string& name) {
        const auto file = scratch.path() / "media" / name;
        // The name may hold folders, as in "Show Files/a.png", so the parent is made first; an
        // existing file of the same name is replaced.
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(fixtureFolder() / (colour + ".png"), file,
                                   std::filesystem::copy_options::overwrite_existing);
        return file;
    }
    /// An asset stored directly (missing when its file is not there).
    Uuid addAsset(const std::string& name, const std::filesystem::path& file, MediaKind kind = MediaKind::image) {
        // Goes round the import, so neither the file's contents nor its kind is checked. Tests use
        // this to enter a copied picture as a video, or a path that does not exist, which is then
        // marked missing.
        MediaAsset asset;
        asset.name = name;
        asset.url = file;
        asset.kind = kind;
        asset.missing = !std::filesystem::exists(file);
        library->mutate([&](MediaLibrary::Document& document) { document.assets.push_back(asset); });
        settle();
        return asset.id;
    }
    // Returns a copy, so it does not follow later edits; call it again after a change. The kind
    // must be one the library holds, as the result is dereferenced without a check.
    MediaPlaylist builtIn(PlaylistKind kind) { return *library->playlist(kind); }
    // Replaces the items of the playlist of this kind directly in the library. The model takes no
    // part, so no playlistDidChange call lands in the fake's list, and a test may fill a playlist
    // between clearing the calls and checking them.
    void fill(PlaylistKind kind, const std::vector<Uuid>& assets) {
        library->mutate([&](MediaLibrary::Document& document) {
            for (auto& playlist : document.playlists)
                if (playlist.kind == kind) {
                    playlist.items.clear();
                    for (const Uuid& asset : assets) playlist.append(asset);
                }
        });
        settle();
    }
    MediaPlaylist addPlaylist(const std::string& name, const std::vector<Uuid>& assets) {
        MediaPlaylist playlist = library->addPlaylist(name);
        for (const Uuid& asset : assets)
            library->modifyPlaylist(playlist.id, [&](MediaPlaylist& list) { list.append(asset); });
        settle();
        // Read back from the library because the copy made by addPlaylist() was taken before the
        // items were appended.
        return *library->playlist(playlist.id);
    }
    // Uses just the id of the playlist passed in and reads the stored items, so an old copy gives
    // the present contents. The playlist must still be in the library.
    std::vector<Uuid> assetsOf(const MediaPlaylist& playlist) {
        std::vector<Uuid> ids;
        const auto stored = library->playlist(playlist.id);
        for (const auto& item : stored->items) ids.push_back(item.assetID);
        return ids;
    }
    std::vector<std::pair<std::string, std::string>> alerts() const {
        std::vector<std::pair<std::string, std::string>> list;
        for (const auto& alert : state->alertsModel.alerts()) list.emplace_back(alert.title, alert.detail);
        return list;
    }
    // Being on Program takes both halves: Program's source is media, and the media player holds
    // this asset. The name is the player's own and may differ from the asset's.
    void showOnProgram(const Uuid& asset, const std::string& name) {
        state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::media; });
        state->media.mutate([&](MediaStatus& media) {
            media.player.assetID = asset;
            media.player.assetName = name;
        });
    }

    // Declared first and so destroyed last: the scratch files outlive the model, the library and
    // the thumbnail service that use them.
    test::TemporaryFolder scratch;
    std::unique_ptr<AppState> state;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::shared_ptr<MediaLibrary> library;
    std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();
    Connection documents;
};

// ---- Importing.

TEST_F(MediaActionsTest, FilesAlreadyInMediaAreAddedToThePlaylistInImportOrderAndTheEmptyImportIsAnnounced) {
    const auto red = picture("red", "red.png"), green = picture("green", "green.png");
    std::filesystem::create_symlink(red, scratch.path() / "media" / "link.png");
    test::writeText(scratch.path() / "media" / "notes.txt", "not media");
    test::writeText(scratch.path() / "media" / "broken.png", "not a picture");

    // Duplicates, a link to a listed file, a file of no media kind and an unreadable picture.
    std::optional<MediaImportReport> first;
    state->importMedia({red, green, red, scratch.path() / "media" / "link.png", scratch.path() / "media" / "notes.txt",
                        scratch.path() / "media" / "broken.png"},
                       std::nullopt, std::nullopt, false, [&](MediaImportReport report) { first = report; });
    settle();
    ASSERT_TRUE(first);
    // Six paths lead to two assets. The second red.png and the link both resolve to a file that is
    // already taken, and the text file and the broken picture are left out.
    ASSERT_EQ(first->added.size(), 2u);
    EXPECT_EQ(library->document().assets.size(), 2u);
    EXPECT_TRUE(alerts().empty());  // not announced

    const MediaPlaylist list = addPlaylist("Walk-in", {});
    services->clearCalls();
    std::optional<MediaImportReport> again;
    // The same two files come again in the opposite order, now with a playlist to fill and the
    // announcement asked for.
    state->importMedia({green, red}, std::nullopt, list.id, true, [&](MediaImportReport report) { again = report; });
    settle();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->added.empty());
    EXPECT_EQ(library->document().assets.size(), 2u);
    // The report counts nothing as added, yet both known assets join the playlist. Their order is
    // that of this import, green then red, not that of the library.
    EXPECT_EQ(assetsOf(list), (std::vector<Uuid>{first->added[1], first->added[0]}));
    // One notice covers both appended items.
    EXPECT_EQ(services->calls(), std::vector<std::string>{"playlistDidChange(\"Walk-in\")"});
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{{"Nothing added to Media", again->summary}}));
    EXPECT_EQ(state->alertsModel.alerts().back().severity, OperatorAlert::Severity::warning);
    EXPECT_EQ(state->lastMediaImportReport(), again);
}

TEST_F(MediaActionsTest, TwoImportsKeepTheProgressUntilBothEndAndTheCountNeverGoesBelowZero) {
    const auto red = picture("red", "red.png"), blue = picture("blue", "blue.png");
    std::vector<std::pair<int, bool>> atCompletion;  // imports still counted, progress shown
    // Runs inside each completion and notes what the model shows at that moment, so the test sees
    // whether the counter has gone down before the caller is told.
    auto note = [&](MediaImportReport) { atCompletion.emplace_back(state->activeMediaImports, state->mediaImport().has_value()); };
    state->importMedia({red}, std::nullopt, std::nullopt, true, note);
    state->importMedia({blue}, std::nullopt, std::nullopt, true, note);
    EXPECT_EQ(state->activeMediaImports, 2);
    // The progress is shown as soon as an import is asked for, before any file has been counted.
    EXPECT_EQ(state->mediaImport(), (MediaImportProgress{0, 0}));
    settle();
    // The count goes 2, 1, 0 and is lowered before the completion runs: the first completion still
    // sees one import and the progress, the second sees none and the progress gone.
    EXPECT_EQ(atCompletion, (std::vector<std::pair<int, bool>>{{1, true}, {0, false}}));
    // Both announce "Added to Media" with the same summary: the list keeps one.
    ASSERT_EQ(state->alertsModel.alerts().size(), 1u);
    EXPECT_EQ(state->alertsModel.alerts()[0].title, "Added to Media");

    // Nothing to import, and a model without services: nothing starts, nothing completes.
    bool called = false;
    state->importMedia({}, std::nullopt, std::nullopt, true, [&](MediaImportReport) { called = true; });
    state->services.forceSet(nullptr);
    state->importMedia({red}, std::nullopt, std::nullopt, true, [&](MediaImportReport) { called = true; });
    settle();
    EXPECT_FALSE(called);
    EXPECT_EQ(state->activeMediaImports, 0);
    EXPECT_FALSE(state->mediaImport());
}

TEST_F(MediaActionsTest, AddMediaAsksForFilesAndFoldersAndACancelledPanelImportsNothing) {
    const auto red = picture("red", "folder/red.png");
    // No answer is scripted, so the panel counts as cancelled; the request itself is still
    // recorded and checked below.
    state->chooseAndImportMedia(std::nullopt, std::nullopt);
    settle();
    ASSERT_EQ(panels->requests.size(), 1u);
    const OpenPanelRequest& asked = panels->requests[0];
    EXPECT_EQ(asked.title, "Add Media");
    EXPECT_EQ(asked.prompt, "Add");
    EXPECT_EQ(asked.message, "Choose videos, images or folders. Folders add everything in them.");
    EXPECT_TRUE(asked.chooseFiles && asked.chooseFolders && asked.multiple);
    EXPECT_EQ(state->activeMediaImports, 0);
    EXPECT_TRUE(library->document().assets.empty());

    const MediaFolder folder = library->addFolder("Slides");
    // The answer is a folder on disk, not a file. The one picture inside it is imported and placed
    // in the library folder passed to the call.
    panels->answers = {{red.parent_path()}};
    state->chooseAndImportMedia(folder.id, std::nullopt);
    settle();
    ASSERT_EQ(library->document().assets.size(), 1u);
    EXPECT_EQ(library->document().assets[0].folderID, folder.id);
    // A successful import through this panel raises no alert.
    EXPECT_TRUE(alerts().empty());
}

TEST_F(MediaActionsTest, TheAssetOfAFileIsFoundThroughLinksAndLetterCaseCounts) {
    // Two files whose names differ only in letter case have to exist side by side, so the test
    // needs a file system that tells case apart.
    const auto upper = picture("red", "Clip.png"), lower = picture("blue", "clip.png");
    const Uuid upperID = addAsset("Clip", upper), lowerID = addAsset("clip", lower);
    std::filesystem::create_directory_symlink(scratch.path() / "media", scratch.path() / "linked");

    struct Case {
        std::filesystem::path file;
        std::optional<Uuid> expected;
    };
    // The linked folder leads to media, so linked/clip.png is the lower-case asset. The folder sub
    // is not created, so sub/../Clip.png has to work even though part of the path is not on disk.
    // CLIP.png matches neither spelling and finds nothing.
    const std::vector<Case> cases{{upper, upperID},
                                  {lower, lowerID},
                                  {scratch.path() / "linked" / "clip.png", lowerID},
                                  {scratch.path() / "media" / "sub" / ".." / "Clip.png", upperID},
                                  {scratch.path() / "media" / "CLIP.png", std::nullopt}};
    // Shared by the two runs below, so the library's answer and the model's answer are held to the
    // same table.
    auto check = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file.string());
            const auto found = state->asset(c.file);
            EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.expected);
        }
    };
    check();
    // Without services the model's copy of the library document answers.
    state->services.forceSet(nullptr);
    check();
}

// ---- Relinking.

TEST_F(MediaActionsTest, LocatingOneMissingFileOffersTheOthersOfItsFolder) {
    const auto gone = scratch.path() / "old";
    // The old folder does not exist, so the three assets start out missing; the pictures made
    // below carry the same file names in a new folder.
    const Uuid a = addAsset("A", gone / "a.png"), b = addAsset("B", gone / "b.png"), c = addAsset("C", gone / "c.png");
    const auto newA = picture("red", "Show Files/a.png");
    picture("green", "Show Files/b.png");
    picture("blue", "Show Files/c.png");

    panels->answers = {{newA}};
    state->chooseRelink(a);
    settle();
    ASSERT_EQ(panels->requests.size(), 1u);
    EXPECT_EQ(panels->requests[0].title, "Locate A");
    EXPECT_EQ(panels->requests[0].prompt, "Locate");
    EXPECT_EQ(panels->requests[0].message, "Find a.png.");
    // The panel is pointed at the folder where the file used to be, although that folder is gone.
    EXPECT_EQ(panels->requests[0].directory, gone);
    EXPECT_FALSE(panels->requests[0].chooseFolders || panels->requests[0].multiple);
    // One file was picked for A, and the question counts the rest: b.png and c.png are also in the
    // new folder, hence 2 more. The scripted answer is yes, so the loop below expects three
    // relinked assets.
    EXPECT_EQ(panels->questions, (std::vector<std::pair<std::string, std::string>>{
                                     {"Relink 2 more missing items?",
                                      "Files with the same names are in \u201CShow Files\u201D."}}));
    for (const Uuid& id : {a, b, c}) {
        const MediaAsset asset = library->assetsByID().at(id);
        EXPECT_FALSE(asset.missing);
        EXPECT_EQ(asset.url.parent_path(), newA.parent_path());
    }
    EXPECT_TRUE(alerts().empty());

    // An unknown asset shows no panel; a cancelled panel relinks nothing.
    state->chooseRelink(Uuid::random());
    const Uuid d = addAsset("D", gone / "d.png");
    state->chooseRelink(d);
    // One request came from A and one from D. The unknown id added none, or the count would be 3.
    EXPECT_EQ(panels->requests.size(), 2u);
    EXPECT_TRUE(library->assetsByID().at(d).missing);
}

TEST_F(MediaActionsTest, ARelinkThatFailsOrFindsFewerSaysSoAndKeepsTheAssetMissing) {
    const auto gone = scratch.path() / "old";
    const Uuid movie = addAsset("Opener", gone / "opener.mov", MediaKind::video);
    // The asset is a video and the file offered in its place is a picture, although both are
    // called opener.
    const auto still = picture("red", "F/opener.png");
    // An empty result means that nothing was relinked; the reason reaches the operator as an
    // alert.
    EXPECT_TRUE(state->relinkAsset(movie, still).empty());
    ASSERT_EQ(state->alertsModel.alerts().size(), 1u);
    EXPECT_EQ(state->alertsModel.alerts()[0].title, "Can't relink");
    EXPECT_FALSE(state->alertsModel.alerts()[0].detail.empty());
    EXPECT_EQ(state->alertsModel.alerts()[0].severity, OperatorAlert::Severity::warning);
    EXPECT_TRUE(library->assetsByID().at(movie).missing);

    state->alertsModel.alerts.set({});
    const Uuid a = addAsset("A", gone / "a.png"), b = addAsset("B", gone / "b.png"), c = addAsset("C", gone / "c.png");
    picture("green", "F/a.png");
    picture("blue", "F/c.png");
    // The folder holds a.png and c.png but no b.png, so 2 of 3 are relinked and B keeps its
    // missing mark.
    state->relinkAssets({a, b, c}, still.parent_path());
    settle();
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"Relinked 2 of 3", "The others weren't found in \u201CF\u201D."}}));
    EXPECT_TRUE(library->assetsByID().at(b).missing);
    EXPECT_FALSE(library->assetsByID().at(c).missing);
}

// ---- Removing.

TEST_F(MediaActionsTest, AssetsOnProgramOrInPreviewStayAndTheOthersGoWithTheirPlaylistItems) {
    const Uuid onAir = addAsset("Opener", picture("red", "opener.png"));
    const Uuid spare = addAsset("Spare", picture("green", "spare.png"));
    const Uuid cued = addAsset("Lower", picture("blue", "lower.png"));
    const MediaPlaylist first = addPlaylist("First", {spare, onAir});
    // Holds the same asset twice, so removing the asset has to take both items and leave the
    // playlist empty.
    const MediaPlaylist second = addPlaylist("Second", {spare, spare});
    addPlaylist("Untouched", {onAir});
    showOnProgram(onAir, "Opener.png");
    // The cue's name, Lower third, differs from the asset's name, Lower. The alerts below use the
    // asset's name in the title and the shown name in the detail, and this difference lets the
    // test tell them apart.
    state->mediaPreviewCue.set(MediaCue{cued, std::nullopt, 0, "Lower third", false});
    services->clearCalls();

    // A mixed request is split: the asset on Program is refused with an alert, and the spare one
    // is removed all the same.
    state->removeAssets({onAir, spare});
    settle();
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"Can't remove Opener", "Opener.png is on Program. Take another source to Program first."}}));
    EXPECT_EQ(library->assetsByID().count(spare), 0u);
    EXPECT_EQ(library->assetsByID().count(onAir), 1u);
    EXPECT_EQ(assetsOf(first), std::vector<Uuid>{onAir});
    EXPECT_TRUE(assetsOf(second).empty());
    // Only playlists that lost an item are reported, once each, however many items went. Untouched
    // holds just the asset that stayed, so it is not named.
    EXPECT_EQ(services->calls(),
              (std::vector<std::string>{"playlistDidChange(\"First\")", "playlistDidChange(\"Second\")"}));

    state->alertsModel.alerts.set({});
    services->clearCalls();
    state->removeAssets({cued});
    state->removeAssets({cued, onAir});
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"Can't remove Lower", "Lower third is cued in Preview. Clear Preview (Esc) first."},
                            {"Can't remove 2 items", state->removalBlockReason({*std::set<Uuid>{cued, onAir}.begin()})
                                                         .value_or("")}}));
    EXPECT_TRUE(services->calls().empty());
    EXPECT_EQ(library->document().assets.size(), 2u);
}

// ---- Playlists.

TEST_F(MediaActionsTest, PlaylistEditsThatChangeNothingTellNoEngine) {
    const Uuid a = addAsset("A", picture("red", "a.png")), b = addAsset("B", picture("green", "b.png"));
    const MediaPlaylist list = addPlaylist("Show", {a, b});
    const MediaPlaylist holding = builtIn(PlaylistKind::holding);
    services->clearCalls();

    // The calls from here on are edits that must come to nothing: a built-in playlist keeps its
    // name, a name of blanks is empty once trimmed, and an unknown id has no playlist.
    state->renamePlaylist(holding.id, "Mine");
    state->renamePlaylist(list.id, " \n\t");
    state->renamePlaylist(Uuid::random(), "Ghost");
    // The playlist has items 0 and 1, so -1, 2 and 9 name none of them.
    state->movePlaylistItems(list.id, {-1, 2, 9}, 0);
    // The target is held to the start of the list, where the first item already stands, so nothing
    // moves.
    state->movePlaylistItem(list.id, list.items[0].id, -5);
    state->movePlaylistItem(list.id, Uuid::random(), 1);
    // A duration that is not a number is dropped, and the item keeps what it had.
    state->setPlaylistItemDuration(list.id, list.items[0].id, std::nan(""));
    state->removePlaylistItems(list.id, {Uuid::random()});
    // Setting the value that is already there counts as no change.
    state->setPlaylistEndAction(list.id, list.endAction);
    state->addToPlaylist({a}, Uuid::random());
    EXPECT_TRUE(services->calls().empty());
    EXPECT_EQ(builtIn(PlaylistKind::holding).name, holding.name);
    // Compares the whole playlist with the copy taken before the edits, so a change in a field
    // that was not thought of would show as well.
    EXPECT_EQ(*library->playlist(list.id), list);

    state->renamePlaylist(list.id, "  Finale ");
    // The far target is held to the end, so the order turns from A, B to B, A.
    state->movePlaylistItem(list.id, list.items[0].id, 1'000'000);
    state->setPlaylistItemDuration(list.id, list.items[0].id, 100'000);
    state->setPlaylistEndAction(list.id, PlaylistEndAction::backToDelay);
    // Takes B out by its item id, so its new place in the list does not matter; A is left with the
    // changes made to it.
    state->removePlaylistItems(list.id, {list.items[1].id});
    const MediaPlaylist changed = *library->playlist(list.id);
    EXPECT_EQ(changed.name, "Finale");
    ASSERT_EQ(changed.items.size(), 1u);
    EXPECT_EQ(changed.items[0].id, list.items[0].id);
    // 100,000 seconds is cut to 86,400, the seconds in one day.
    EXPECT_EQ(changed.items[0].durationOverride, 86'400);
    EXPECT_EQ(changed.endAction, PlaylistEndAction::backToDelay);
    // Rename, move, duration, end action and removal: five real edits, five notices.
    EXPECT_EQ(services->count("playlistDidChange"), 5u);

    // Without services nothing is edited.
    state->services.forceSet(nullptr);
    state->renamePlaylist(list.id, "Offline");
    EXPECT_EQ(library->playlist(list.id)->name, "Finale");
}

// ---- The media workspace and the input sheet.

TEST_F(MediaActionsTest, RequestsPointTheMediaWorkspaceWithoutRewritingEqualValues) {
    // These count notifications, not values, which is how the test can see a write that sets the
    // same value again.
    int sidebarWrites = 0, requests = 0, sheetWrites = 0;
    Connection sidebar = state->sidebar.connect([&](const SidebarItem&) { ++sidebarWrites; });
    Connection request = state->mediaPoolRequest.connect([&](const auto&) { ++requests; });
    Connection sheet = state->isDeviceSheetPresented.connect([&](const bool&) { ++sheetWrites; });

    const Uuid id = Uuid::random();
    state->showPlaylistInMedia(id);
    // Asking for the same playlist twice has to reach the media workspace twice, since the
    // operator may have gone elsewhere in between.
    state->showPlaylistInMedia(id);
    EXPECT_EQ(state->mediaPoolRequest(), (MediaPoolRequest{MediaPoolRequest::Kind::showPlaylist, id}));
    state->requestAddFromYouTube();
    EXPECT_EQ(state->mediaPoolRequest()->kind, MediaPoolRequest::Kind::addFromYouTube);
    EXPECT_EQ(state->sidebar(), SidebarItem::media);
    // Three requests opened the media section, but it was already shown after the first, so the
    // sidebar changed once.
    EXPECT_EQ(sidebarWrites, 1);
    EXPECT_EQ(requests, 3);

    state->openNetworkStreamInput("https://example.com/live");
    // The second call carries no address and clears the one left by the first, so an old address
    // does not reappear; the sheet is already open and is not written again.
    state->openNetworkStreamInput(std::nullopt);
    EXPECT_EQ(state->deviceSheetNetworkPrefill(), std::nullopt);
    EXPECT_TRUE(state->deviceSheetPrefersNetwork() && state->isDeviceSheetPresented());
    EXPECT_EQ(sheetWrites, 1);

    // The Holding playlist, or without one only the section.
    state->sidebar.set(SidebarItem::dashboard);
    state->showHoldingPlaylistInMedia();
    EXPECT_EQ(state->mediaPoolRequest()->playlistID, builtIn(PlaylistKind::holding).id);
    EXPECT_EQ(state->sidebar(), SidebarItem::media);
}

// ---- Holding media.

TEST_F(MediaActionsTest, HoldingPlaysItsFirstPlayableItemWithoutAnAlert) {
    const Uuid gone = addAsset("Gone", scratch.path() / "nowhere.png");
    const Uuid slide = addAsset("Slide", picture("red", "slide.png"));
    // The first item has no file and the second has one, so index 1 is the one to play.
    fill(PlaylistKind::holding, {gone, slide});
    services->clearCalls();
    // With the Holding playlist's own transition.
    state->playHoldingMedia();
    EXPECT_EQ(services->calls(), std::vector<std::string>{"playPlaylist(\"Holding\", 1, Cross dissolve, false)"});
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(DeckCue::shared().delayCued());  // Program has not turned to media yet

    // A file plugged in since the last check counts: the first item plays again.
    picture("green", "../nowhere.png");
    services->clearCalls();
    // The fake records the request but does not switch Program, so the test makes that change
    // itself. With Program on media, the call below is expected to cue the delay on the deck.
    state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::media; });
    state->playHoldingMedia();
    EXPECT_EQ(services->calls(), std::vector<std::string>{"playPlaylist(\"Holding\", 0, Cross dissolve, false)"});
    EXPECT_TRUE(DeckCue::shared().delayCued());
}

TEST_F(MediaActionsTest, AMissingHoldingSlideIsReportedOnceAndFallsBackToLoadedMediaOrPreShow) {
    const Uuid gone = addAsset("Back Soon", scratch.path() / "nowhere.png");
    fill(PlaylistKind::holding, {gone});
    // The title names the asset, so the same missing slide gives an equal alert on a second try
    // and the list keeps one.
    const std::pair<std::string, std::string> missing{
        "Holding slide unavailable: Back Soon is missing.",
        "Its file was moved, renamed or is on a drive that isn't connected. Use Locate\u2026 in Media to find it."};
    services->clearCalls();

    state->playHoldingMedia();
    state->playHoldingMedia();
    EXPECT_EQ(alerts(), std::vector{missing});
    EXPECT_TRUE(services->calls().empty());  // Program stays as it was
    EXPECT_FALSE(DeckCue::shared().delayCued());

    // With Pre-Show items the alert stays and Pre-Show plays.
    fill(PlaylistKind::preShow, {addAsset("Countdown", picture("blue", "countdown.png"))});
    state->playHoldingMedia();
    // The request is a cut to media as Program's source and names no playlist.
    EXPECT_EQ(services->calls(), std::vector<std::string>{"setProgramSource(media, Cut)"});
    EXPECT_EQ(alerts(), std::vector{missing});

    // Media loaded on Program and not ended resumes, before Pre-Show.
    fill(PlaylistKind::preShow, {});
    services->clearCalls();
    state->media.mutate([](MediaStatus& media) { media.player.playlistID = Uuid::random(); });
    state->playHoldingMedia();
    EXPECT_EQ(services->calls(), std::vector<std::string>{"setProgramSource(media, Cut)"});
    // Once the loaded media has ended there is nothing left to go back to, and no engine is
    // called.
    state->media.mutate([](MediaStatus& media) { media.player.ended = true; });
    services->clearCalls();
    state->playHoldingMedia();
    EXPECT_TRUE(services->calls().empty());
}

TEST_F(MediaActionsTest, NothingToHoldWithAsksForAHoldingSlide) {
    // Holding and Pre-Show are empty and the player holds nothing, so no fallback is left. Unlike
    // a missing slide, this asks the operator to choose one.
    state->playHoldingMedia();
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"No holding slide",
                             "Choose a holding slide or video in Settings \u203A Program Delay, or add items to Pre-Show."}}));
    EXPECT_TRUE(services->calls().empty());
}

TEST_F(MediaActionsTest, HoldingIsOnAirOnlyWhileAHoldingItemShowsOnProgram) {
    // Sets the three things that decide the answer and keeps the rest fixed. The player shows a
    // still picture that is not playing, so a slide at rest has to count as on air.
    auto onAir = [&](std::optional<PlaylistKind> kind, ProgramSource source, bool ended) {
        state->program.mutate([&](ProgramStatus& status) { status.source = source; });
        state->media.mutate([&](MediaStatus& media) {
            media.playlistKind = kind;
            media.player.assetID = Uuid::random();
            media.player.assetName = "Slide";
            media.player.isImage = true;
            media.player.isPlaying = false;
            media.player.ended = ended;
        });
        return state->holdingOnAir();
    };
    // The reference case; the three that follow each change one thing from it: the kind of
    // playlist, whether it has ended, and Program's source.
    EXPECT_EQ(onAir(PlaylistKind::holding, ProgramSource::media, false), (AppState::HoldingOnAir{"Slide", true}));
    EXPECT_EQ(onAir(PlaylistKind::custom, ProgramSource::media, false), std::nullopt);
    EXPECT_EQ(onAir(PlaylistKind::holding, ProgramSource::media, true), std::nullopt);
    EXPECT_EQ(onAir(PlaylistKind::holding, ProgramSource::editedDelay, false), std::nullopt);
}

TEST_F(MediaActionsTest, ChoosingTheHoldingItemFromMediaMovesItFirstAndAgainChangesNothing) {
    const Uuid a = addAsset("A", picture("red", "a.png")), b = addAsset("B", picture("green", "b.png")),
               c = addAsset("C", picture("blue", "c.png"));
    fill(PlaylistKind::holding, {a, b, c});
    services->clearCalls();
    state->setHoldingItem(c);
    // C was last and goes to the front, while A and B keep their order behind it.
    EXPECT_EQ(assetsOf(builtIn(PlaylistKind::holding)), (std::vector<Uuid>{c, a, b}));
    state->setHoldingItem(c);
    // One notice for two calls: the second finds C already first and leaves the playlist alone.
    EXPECT_EQ(services->calls(), std::vector<std::string>{"playlistDidChange(\"Holding\")"});
    settle();
    EXPECT_EQ(state->holdingFirstAsset()->id, c);

    fill(PlaylistKind::holding, {a});
    // B is not in the playlist, so it takes the place of the single item there and is not put in
    // front of it.
    state->setHoldingItem(b);
    EXPECT_EQ(assetsOf(builtIn(PlaylistKind::holding)), std::vector<Uuid>{b});
}

TEST_F(MediaActionsTest, AChosenFileAlreadyInMediaBecomesTheHoldingItem) {
    const auto file = picture("red", "slide.png");
    const Uuid known = addAsset("Slide", file);
    fill(PlaylistKind::holding, {addAsset("Old", picture("green", "old.png"))});

    panels->answers = {{file}};
    state->chooseHoldingFromFile();
    settle();
    ASSERT_EQ(panels->requests.size(), 1u);
    EXPECT_EQ(panels->requests[0].title, "Choose a Holding Slide or Video");
    EXPECT_EQ(panels->requests[0].prompt, "Choose");
    ASSERT_EQ(state->alertsModel.alerts().size(), 1u);
    // The import finds nothing new and says so, but the file's known asset is still the one
    // chosen.
    EXPECT_EQ(state->alertsModel.alerts()[0].title, "Nothing added to Media");
    EXPECT_EQ(assetsOf(builtIn(PlaylistKind::holding)), std::vector<Uuid>{known});

    // A new file is added and chosen; one that cannot be read changes nothing.
    std::vector<std::optional<Uuid>> chosen;
    // The two choices are started without waiting in between, and their completions are expected
    // in the same order: the new asset's id, then nothing for the broken file.
    state->setHoldingItem(picture("blue", "new.png"), [&](std::optional<Uuid> id) { chosen.push_back(id); });
    test::writeText(scratch.path() / "media" / "broken.png", "not a picture");
    state->setHoldingItem(scratch.path() / "media" / "broken.png", [&](std::optional<Uuid> id) { chosen.push_back(id); });
    settle();
    ASSERT_EQ(chosen.size(), 2u);
    ASSERT_TRUE(chosen[0]);
    EXPECT_EQ(chosen[1], std::nullopt);
    // The broken file came second and did not disturb the choice made before it.
    EXPECT_EQ(assetsOf(builtIn(PlaylistKind::holding)), std::vector<Uuid>{*chosen[0]});
}

TEST_F(MediaActionsTest, TheBuildPlaylistIsHoldingThenLoadedMediaThenPreShow) {
    const Uuid gone = addAsset("Gone", scratch.path() / "nowhere.png");
    const Uuid slide = addAsset("Slide", picture("red", "slide.png"));
    const MediaPlaylist loaded = addPlaylist("Loaded", {slide});
    fill(PlaylistKind::holding, {gone});
    fill(PlaylistKind::preShow, {slide});
    // Holding has only a missing file and no media is loaded, so Pre-Show is next in line.
    EXPECT_EQ(state->holdingPlaylistForBuild()->kind, PlaylistKind::preShow);
    // Loaded media now comes before Pre-Show, while Holding is still unplayable.
    state->media.mutate([&](MediaStatus& media) { media.player.playlistID = loaded.id; });
    EXPECT_EQ(state->holdingPlaylistForBuild()->id, loaded.id);
    // One playable item is enough to put Holding first again, even with a missing item in front of
    // it.
    fill(PlaylistKind::holding, {gone, slide});
    EXPECT_EQ(state->holdingPlaylistForBuild()->kind, PlaylistKind::holding);
    fill(PlaylistKind::holding, {});
    fill(PlaylistKind::preShow, {});
    // The playlists are empty and the loaded media has ended, so there is no playlist to give.
    state->media.mutate([&](MediaStatus& media) { media.player.ended = true; });
    EXPECT_EQ(state->holdingPlaylistForBuild(), std::nullopt);
}

TEST_F(MediaActionsTest, TheThenLineReadsTheModel) {
    // The end action set below goes back to the delay, but with the program delay off the line has
    // to name the input instead.
    state->settings().programDelayEnabled.set(false);
    state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::media; });
    state->media.mutate([](MediaStatus& media) {
        media.player.assetID = Uuid::random();
        media.autoAdvances = false;
        media.endAction = PlaylistEndAction::backToDelay;
    });
    EXPECT_EQ(state->mediaThenDescription(), "Then: back to Input");
}


// ---- Cueing in the media preview, playing and taking.

/// A tick driver that never ticks.
class NoTicks final : public MediaPlayer::TickDriver {
public:
    // The callback is dropped and a plain handle is returned, so a player built with this driver
    // does not advance by itself.
    std::unique_ptr<Handle> start(SerialQueue&, std::function<void()>) override { return std::make_unique<Handle>(); }
};

/// A preview player that stands at a fixed position.
class StandingPlayer final : public MediaPlayer {
public:
    // A preview player with no first argument to work with and no ticks; the model reads its place
    // through the overridden statusAndSeconds(), so the test decides where it stands.
    explicit StandingPlayer(double position)
        : MediaPlayer(nullptr, "Preview", true, {}, Options{&HostClock::system(), std::make_shared<NoTicks>()}),
          position(position) {}
    std::pair<MediaPlayerStatus, double> statusAndSeconds() const override { return {MediaPlayerStatus{}, position}; }
    // Public so that a test can move the player between two steps.
    double position;
};

TEST_F(MediaActionsTest, ACueTakesTheRequestedItemTheFirstHoldingTheAssetOrTheAssetAlone) {
    const Uuid a = addAsset("A", picture("red", "a.png")), b = addAsset("B", picture("green", "b.png"));
    const Uuid c = addAsset("C", picture("blue", "c.mov"), MediaKind::video);
    // B is at index 0 and A at 1 and 2. With A twice in the list, the table can tell the requested
    // item apart from the first match.
    const MediaPlaylist show = addPlaylist("Show", {b, a, a});
    const MediaPlaylist empty = addPlaylist("Empty", {});
    struct Case {
        const char* what;
        Uuid asset;
        std::optional<Uuid> playlist;
        int index;
        MediaCue cue;
        std::string call;
    };
    // An index counts when the item there is the asked asset: 2 holds A and is kept, 0 holds B and
    // falls to A's first place, 1, and so does 9. An asset that is not in the playlist is cued
    // alone, with no playlist and index 0. The cue's last field is true for the pictures A and B
    // and false for the video C.
    const std::vector<Case> cases{
        {"the requested item", a, show.id, 2, {a, show.id, 2, "A", true}, "cueMediaInPreview(\"Show\", 2)"},
        {"an item of another asset", a, show.id, 0, {a, show.id, 1, "A", true}, "cueMediaInPreview(\"Show\", 1)"},
        {"an index past the end", a, show.id, 9, {a, show.id, 1, "A", true}, "cueMediaInPreview(\"Show\", 1)"},
        {"a negative index", b, show.id, -1, {b, show.id, 0, "B", true}, "cueMediaInPreview(\"Show\", 0)"},
        {"not in the playlist", c, show.id, 0, {c, std::nullopt, 0, "C", false}, "cueMediaInPreview(\"C\", 0)"},
        {"an empty playlist", a, empty.id, 0, {a, std::nullopt, 0, "A", true}, "cueMediaInPreview(\"A\", 0)"},
        {"an unknown playlist", a, Uuid::random(), 0, {a, std::nullopt, 0, "A", true}, "cueMediaInPreview(\"A\", 0)"},
        {"no playlist", a, std::nullopt, 2, {a, std::nullopt, 0, "A", true}, "cueMediaInPreview(\"A\", 0)"},
    };
    for (const Case& k : cases) {
        services->clearCalls();
        state->cueMediaInPreview(k.asset, k.playlist, k.index);
        EXPECT_EQ(state->mediaPreviewCue(), k.cue) << k.what;
        EXPECT_EQ(services->calls(), std::vector<std::string>{k.call}) << k.what;
    }
    EXPECT_TRUE(alerts().empty());
    // The asset alone is never stored in the library.
    EXPECT_EQ(library->document().playlists.size(), MediaPlaylist::builtIn().size() + 2);
}

TEST(MediaCueChoiceTest, TheAssetAloneIsAOneItemPlaylistWithTheProgramTransitionThatHoldsItsLastFrame) {
    MediaAsset clip;
    clip.name = "Opener";
    const TransitionStyle transition = TransitionStyle::fade(0.75);
    const MediaPlaylist alone = MediaCueChoice::adHocCuePlaylist(clip, transition);
    EXPECT_EQ(alone.name, "Opener");
    EXPECT_EQ(alone.kind, PlaylistKind::custom);
    EXPECT_FALSE(alone.loopAll);
    EXPECT_FALSE(alone.autoAdvance);
    // The transition belongs to the playlist; the item's own stays unset, like its duration and in
    // point, so nothing on the item overrides it.
    EXPECT_EQ(alone.transition, transition);
    EXPECT_EQ(alone.endAction, PlaylistEndAction::holdLastFrame);
    ASSERT_EQ(alone.items.size(), 1u);
    const PlaylistItem& item = alone.items[0];
    EXPECT_EQ(item.assetID, clip.id);
    EXPECT_EQ(item.durationOverride, std::nullopt);
    EXPECT_FALSE(item.loop);
    EXPECT_EQ(item.transition, std::nullopt);
    EXPECT_EQ(item.inPoint, std::nullopt);
    // A second playlist for the same clip gets a new id, so two cues of one asset are not taken
    // for the same playlist.
    EXPECT_NE(MediaCueChoice::adHocCuePlaylist(clip, transition).id, alone.id);
}

TEST_F(MediaActionsTest, MediaThatIsGoneIsNotCuedAndTheLibraryLearnsOfAMovedFile) {
    const auto file = picture("red", "intro.png");
    const Uuid intro = addAsset("Intro", file, MediaKind::video);
    const Uuid slide = addAsset("Slide", picture("green", "slide.png"));
    // A good cue is set first, so the refusals below can be seen to leave it in place.
    state->cueMediaInPreview(slide);
    const auto cued = state->mediaPreviewCue();
    services->clearCalls();

    // Removed from the library: one alert however often it is tried.
    const Uuid removed = Uuid::random();
    state->cueMediaInPreview(removed);
    state->cueMediaInPreview(removed);
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{{"That media is no longer in the library", ""}}));
    EXPECT_EQ(state->alertsModel.alerts().back().severity, OperatorAlert::Severity::info);

    // The file went since the library last looked.
    std::filesystem::remove(file);
    // The library still believes the file is there, so the refusal below has to come from a look
    // at the disk.
    ASSERT_FALSE(library->document().assets[0].missing);
    state->alertsModel.alerts.set({});
    state->cueMediaInPreview(intro);
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"Can't play Intro", "Its file was moved, renamed or is on a drive that isn't connected. "
                                                 "Use Locate… in Media to find it."}}));
    EXPECT_EQ(state->alertsModel.alerts().back().severity, OperatorAlert::Severity::warning);
    settle();
    // The failed cue also makes the library check again; after settling, the corrected document
    // has come back to the model.
    EXPECT_TRUE(state->assetsByID().at(intro).missing);
    EXPECT_EQ(state->mediaPreviewCue(), cued);
    EXPECT_TRUE(services->calls().empty());

    // Without services the stored flag decides, and only the model's cue changes.
    state->services.forceSet(nullptr);
    state->alertsModel.alerts.set({});
    // The stored flag was set to missing above, so the model refuses without asking the library.
    state->cueMediaInPreview(intro);
    EXPECT_EQ(alerts().size(), 1u);
    state->cueMediaInPreview(slide, std::nullopt, 0);
    EXPECT_EQ(state->mediaPreviewCue(), (MediaCue{slide, std::nullopt, 0, "Slide", true}));
    EXPECT_TRUE(services->calls().empty());
}

TEST_F(MediaActionsTest, StepsMoveACuedVideoFromWhereItStandsAndTakesNeedACue) {
    StandingPlayer preview(12.5);
    // The fake gets the address of a player on this function's stack and outlives it, which is why
    // the pointer is cleared at the end of the test.
    services->preview = &preview;
    const Uuid still = addAsset("Still", picture("red", "still.png"));
    const Uuid clip = addAsset("Clip", picture("green", "clip.mov"), MediaKind::video);

    // Nothing is cued yet, so there is nothing to take and no call is made.
    state->takeMediaPreview();
    EXPECT_TRUE(services->calls().empty());

    state->cueMediaInPreview(still);
    services->clearCalls();
    state->previewMediaStep(5);  // the engine says the preview holds no video
    EXPECT_TRUE(services->calls().empty());

    state->cueMediaInPreview(clip);
    services->previewShowsVideo = true;
    services->clearCalls();
    // A step is added to where the player stands: 12.5 - 5 gives 7.5, and after the move to 1, a
    // step of -10 gives -9, which is passed on as it is.
    state->previewMediaStep(-5);
    preview.position = 1;
    state->previewMediaStep(-10);  // the engine clamps at the start
    state->takeMediaPreview();
    EXPECT_EQ(services->calls(),
              (std::vector<std::string>{"previewMediaSeek(7.5)", "previewMediaSeek(-9)", "takeMediaPreview()"}));
    services->preview = nullptr;
}

TEST_F(MediaActionsTest, PlayingAnEmptyPlaylistExplainsWhyAndPreShowPlaysFromItsStart) {
    const Uuid a = addAsset("A", picture("red", "a.png")), b = addAsset("B", picture("green", "b.png"));
    const MediaPlaylist empty = addPlaylist("Walk-in", {});
    services->clearCalls();
    state->playPlaylist(empty, 0);
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{{"Walk-in is empty", "Add media in the Media section."}}));
    EXPECT_EQ(state->alertsModel.alerts().back().severity, OperatorAlert::Severity::info);
    EXPECT_TRUE(services->calls().empty());

    state->playPreShow();  // the built-in Pre-Show holds nothing yet
    // The alert names the playlist, so the one for Pre-Show differs from the one for Walk-in and
    // both stay in the list.
    EXPECT_EQ(alerts().size(), 2u);
    EXPECT_TRUE(services->calls().empty());
    fill(PlaylistKind::preShow, {a, b});
    fill(PlaylistKind::postShow, {b});
    state->playPreShow();
    EXPECT_EQ(services->calls().size(), 1u);
    // rfind with position 0 tests whether the call starts with this text; the playlist and the
    // start index are checked and the transition after them is left open.
    EXPECT_EQ(services->calls()[0].rfind("playPlaylist(\"Pre-Show\", 0, ", 0), 0u) << services->calls()[0];
    EXPECT_EQ(state->postShowPlaylist()->items.size(), 1u);
    EXPECT_EQ(state->preShowPlaylist()->items.size(), 2u);
}

TEST_F(MediaActionsTest, AddedAssetsAreNewItemsEvenWhenRepeatedAndEditedPlaylistsAreStored) {
    const Uuid a = addAsset("A", picture("red", "a.png")), b = addAsset("B", picture("green", "b.png"));
    const MediaPlaylist list = addPlaylist("Show", {});
    services->clearCalls();
    state->addToPlaylist({a, b, a}, list.id);
    const MediaPlaylist added = *library->playlist(list.id);
    EXPECT_EQ(assetsOf(list), (std::vector<Uuid>{a, b, a}));
    // A set drops equal ids, so a size of 3 shows that the two entries of A are items of their own
    // and can be moved or removed one by one.
    const std::set<Uuid> itemIDs{added.items[0].id, added.items[1].id, added.items[2].id};
    EXPECT_EQ(itemIDs.size(), 3u);
    EXPECT_EQ(services->calls(), std::vector<std::string>{"playlistDidChange(\"Show\")"});

    // A playlist edited outside the library replaces the stored one, or joins the library.
    MediaPlaylist edited = added;
    edited.name = "Encore";
    // Name and length both change, so the comparison below shows that the stored playlist was
    // replaced as a whole.
    edited.items.pop_back();
    MediaPlaylist fresh;
    fresh.name = "Fresh";
    services->clearCalls();
    state->updatePlaylist(edited);
    // No stored playlist has this id, so the edit adds one; the engines hear of it in the same way
    // as of a replacement.
    state->updatePlaylist(fresh);
    EXPECT_EQ(*library->playlist(list.id), edited);
    EXPECT_EQ(library->playlist(fresh.id), fresh);
    EXPECT_EQ(services->calls(),
              (std::vector<std::string>{"playlistDidChange(\"Encore\")", "playlistDidChange(\"Fresh\")"}));

    state->services.forceSet(nullptr);
    state->updatePlaylist(added);
    EXPECT_EQ(library->playlist(list.id)->name, "Encore");
}

TEST_F(MediaActionsTest, FolderFavouriteAssetAndPlaylistEditsReachTheLibraryAndNeedIt) {
    const Uuid a = addAsset("A", picture("red", "a.png")), b = addAsset("B", picture("green", "b.png"));
    const std::vector<MediaFolder> builtInFolders = state->mediaFolders();
    EXPECT_EQ(builtInFolders, library->document().folders);
    state->addMediaFolder("Openers");
    settle();
    ASSERT_EQ(state->mediaFolders().size(), builtInFolders.size() + 1);
    // A new folder goes to the end of the list, so back() is the one just added.
    const MediaFolder folder = state->mediaFolders().back();
    EXPECT_EQ(folder.name, "Openers");
    state->renameMediaFolder(folder.id, "Intros");
    state->moveMediaAssets({a, b}, folder.id);
    state->setMediaFavorite(a, true);
    // The rename is handed over as a whole asset, copied from the library after the move; the
    // checks below want B to have both its new folder and its new name.
    MediaAsset renamed = library->assetsByID().at(b);
    renamed.name = "Bee";
    state->updateMediaAsset(renamed);
    settle();
    EXPECT_EQ(state->mediaFolders().back().name, "Intros");
    auto assets = library->assetsByID();
    EXPECT_EQ(assets.at(a).folderID, folder.id);
    EXPECT_EQ(assets.at(b).folderID, folder.id);
    EXPECT_TRUE(assets.at(a).isFavorite);
    EXPECT_EQ(assets.at(b).name, "Bee");
    // No folder id means that the asset leaves its folder and belongs to none.
    state->moveMediaAssets({b}, std::nullopt);
    settle();
    EXPECT_EQ(library->assetsByID().at(b).folderID, std::nullopt);

    const std::optional<Uuid> made = state->addPlaylist("Encore");
    ASSERT_TRUE(made);
    EXPECT_EQ(library->playlist(*made)->name, "Encore");
    EXPECT_TRUE(state->removePlaylist(*made));
    EXPECT_FALSE(library->playlist(*made));

    // Without services nothing is edited and the library reads as having no folders.
    state->services.forceSet(nullptr);
    EXPECT_TRUE(state->mediaFolders().empty());
    state->removeMediaFolder(folder.id);
    state->setMediaFavorite(a, false);
    state->moveMediaAssets({a}, std::nullopt);
    state->addMediaFolder("Offline");
    EXPECT_EQ(state->addPlaylist("Offline"), std::nullopt);
    const MediaPlaylist holding = builtIn(PlaylistKind::holding);
    EXPECT_FALSE(state->removePlaylist(holding.id));
    // The fixture still owns the library although the model has lost it, so the stored document
    // can be read to see that the offline edits did not reach it. The one extra folder is the one
    // added before.
    settle();
    EXPECT_EQ(library->document().folders.size(), builtInFolders.size() + 1);
    EXPECT_TRUE(library->assetsByID().at(a).isFavorite);
    EXPECT_EQ(library->assetsByID().at(a).folderID, folder.id);
    EXPECT_TRUE(library->playlist(PlaylistKind::holding));
}

TEST_F(MediaActionsTest, TheIndexByIDKeepsTheFirstOfAnIDAndIsRebuiltForEachDocument) {
    MediaAsset first, second, other;
    first.name = "First";
    // Two assets share an id on purpose; the index has room for one of them and keeps the one that
    // comes first in the document.
    second.id = first.id;
    second.name = "Second";
    other.name = "Other";
    state->mediaModel.mediaDocument.forceSet(MediaDocument{{first, second}, {}});
    EXPECT_EQ(state->assetsByID().size(), 1u);
    EXPECT_EQ(state->assetsByID().at(first.id).name, "First");
    // The index is built by the first read and then kept.
    EXPECT_TRUE(state->mediaModel.hasAssetCache());

    state->mediaModel.mediaDocument.forceSet(MediaDocument{{second, other}, {}});
    // A new document drops the index, and it is not built again until the next read; an index kept
    // here would still answer First.
    EXPECT_FALSE(state->mediaModel.hasAssetCache());
    EXPECT_EQ(state->assetsByID().at(first.id).name, "Second");
    EXPECT_EQ(state->assetsByID().count(other.id), 1u);
}

}  // namespace
}  // namespace velmorant
