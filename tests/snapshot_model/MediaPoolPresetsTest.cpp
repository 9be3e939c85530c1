// The media pool presets: the library `fillMediaPool` leaves behind on a real library, and what
// the media arguments make a media pane open with.
#include <gtest/gtest.h>

#include "SnapshotMediaFixture.h"
#include "snapshot/model/MediaPoolPresets.h"
#include "snapshot/model/SnapshotArgs.h"
#include "snapshot/model/TestMedia.h"
#include "snapshot/model/TestMovie.h"

namespace velmorant::test {
namespace {

using namespace DebugSnapshot;

TEST(MediaArguments, ValueIsTheArgumentAfterTheFirstOccurrence) {
    // The repeated flag carries two different values, so a lookup that took the last occurrence
    // would give 5 and fail.
    const std::vector<std::string> args{"velmorant", "--media-select", "3", "--media-select", "5", "--last"};
    EXPECT_EQ(value("--media-select", args), "3");
    EXPECT_EQ(value("--last", args), std::nullopt);
    EXPECT_EQ(value("--absent", args), std::nullopt);
    EXPECT_EQ(value("--MEDIA-SELECT", args), std::nullopt);

    struct Case {
        const char* text;
        std::optional<long long> number;
    };
    // The whole text has to be the number, so one stray character as in `3x` or ` 3` gives
    // nothing. The twenty-digit value is beyond what a 64-bit `long long` holds (about 9.2e18) and
    // must also give nothing, not a wrapped or clamped number.
    for (const Case& c : {Case{"3", 3}, Case{"0", 0}, Case{"-2", -2}, Case{"abc", std::nullopt}, Case{"", std::nullopt},
                          Case{"3x", std::nullopt}, Case{" 3", std::nullopt}, Case{"1e9", std::nullopt},
                          Case{"99999999999999999999", std::nullopt}})
        EXPECT_EQ(wholeNumber(c.text), c.number) << c.text;
}

TEST(YouTubeJobPresets, StageTheirTextsWithTheExactCharacters) {
    const auto running = youTubeJobPreset("running");
    ASSERT_TRUE(running);
    EXPECT_DOUBLE_EQ(running->fraction, 0.42);
    // The bytes are written as escapes, so the comparison does not depend on how the source file
    // is encoded. The space after the last escape also ends it: a hex escape takes in every hex
    // digit that follows, so `52` directly behind it would be read as part of the escape.
    EXPECT_EQ(running->phase, "Downloading video\xE2\x80\xA6 52%");
    EXPECT_FALSE(running->failure);
    EXPECT_FALSE(running->isLiveStream);

    const auto failed = youTubeJobPreset("failed");
    ASSERT_TRUE(failed);
    EXPECT_DOUBLE_EQ(failed->fraction, 0.1);
    EXPECT_EQ(failed->phase, "");
    // An optional without a value never equals a text, so this line also proves that the failure
    // is set.
    EXPECT_EQ(failed->failure, "This video is private.");

    const auto live = youTubeJobPreset("live");
    ASSERT_TRUE(live);
    EXPECT_DOUBLE_EQ(live->fraction, 0);
    EXPECT_EQ(live->failure,
              "This is a live stream. Use it as an input instead: Select Input\xE2\x80\xA6 \xE2\x80\xBA Network Stream");
    EXPECT_TRUE(live->isLiveStream);

    // The jobs can be dereferenced here because each `ASSERT_TRUE` above ends the test on an empty
    // one. None of the presets may look finished, added or tied to an input.
    for (const auto& job : {*running, *failed, *live}) {
        EXPECT_NE(job.url.find("youtube.com/watch?v="), std::string::npos);
        EXPECT_FALSE(job.finishedAssetID || job.inputNumber || job.cuedInPreview || job.isAdding || job.asInput);
    }
    // Every call must make a new id, even for the same name. Code that wants to recognise a job
    // later has to keep the job it got, since asking for the preset again gives a different one.
    EXPECT_NE(running->id, youTubeJobPreset("running")->id);
    EXPECT_FALSE(youTubeJobPreset("Running"));
    EXPECT_FALSE(youTubeJobPreset(""));
}

/// A small library as the model holds it after a pool fill: names sort Alpha < Bravo < Charlie < Delta.
struct Choices {
    // The id stays as `MediaAsset` sets it, and the expected selections refer to the assets by
    // that id.
    MediaAsset asset(const std::string& name, bool favourite = false) {
        MediaAsset asset;
        asset.name = name;
        asset.url = "/media/" + name + ".png";
        asset.isFavorite = favourite;
        return asset;
    }
    // The ids are made once per `Choices` object and copied by every `full()` or `plain()` call,
    // so an expected value taken from the members matches whichever list was handed in.
    MediaFolder lowerThirds{Uuid::random(), "Lower Thirds", false};
    MediaAsset delta = asset("Delta"), bravo = asset("Bravo", true), alpha = asset("Alpha"), charlie = asset("Charlie");
    MediaPlaylist custom = [] {
        MediaPlaylist playlist;
        playlist.name = "Halftime";
        playlist.kind = PlaylistKind::custom;
        return playlist;
    }();
    Uuid preShow = Uuid::random(), holding = Uuid::random(), postShow = Uuid::random();

    MediaPoolChoices full() {
        MediaPoolChoices choices;
        // Deliberately not in name order: taking the first three as listed would give Delta, Bravo
        // and Alpha, while the cases expect Alpha, Bravo and Charlie.
        choices.assets = {delta, bravo, alpha, charlie};
        choices.folders = MediaFolder::builtIn();
        choices.folders.push_back(lowerThirds);
        choices.playlists = MediaPlaylist::builtIn();
        choices.playlists.push_back(custom);
        choices.preShowPlaylistID = preShow;
        choices.holdingPlaylistID = holding;
        choices.postShowPlaylistID = postShow;
        return choices;
    }
    /// As a run without "--media-pool" sees it: no own folder, no custom playlist, no favourite.
    MediaPoolChoices plain() {
        // Starts from the full set, so the four assets and the three built-in playlist ids stay
        // the same and only what a pool fill adds is taken away.
        MediaPoolChoices choices = full();
        choices.folders = MediaFolder::builtIn();
        choices.playlists = MediaPlaylist::builtIn();
        for (auto& asset : choices.assets) asset.isFavorite = false;
        return choices;
    }
};

TEST(MediaPoolOptionsFor, ArgumentsChooseSourceSelectionLayoutAndPlaylist) {
    // The table and the calls must share this one object. The folder and playlist ids are random,
    // so a second `Choices` would never match the expected values.
    Choices c;
    using Args = std::vector<std::string>;
    struct Case {
        const char* what;
        Args args;
        bool plain;
        MediaPoolSnapshotOptions expected;
    };
    // Expected options are given in the order source, selection, playlist, layout, and `{}` means
    // nothing was chosen. Count and source work together: with `favorites` only Bravo is on show,
    // so asking for three gives one, whereas `missing` shows nothing and the count is taken from
    // all four assets by name.
    const Case cases[] = {
        {"no media arguments", {}, false, {}},
        {"favourites, three selected: only the favourite", {"--media-source", "favorites", "--media-select", "3"}, false,
         {MediaPoolSource::favorites(), {c.bravo.id}, std::nullopt, std::nullopt}},
        {"a source that shows nothing: the first three of all by name",
         {"--media-source", "missing", "--media-select", "3"}, false,
         {MediaPoolSource::missing(), {c.alpha.id, c.bravo.id, c.charlie.id}, std::nullopt, std::nullopt}},
        {"more than there are: all", {"--media-select", "99"}, false,
         {std::nullopt, {c.alpha.id, c.bravo.id, c.charlie.id, c.delta.id}, std::nullopt, std::nullopt}},
        {"zero selects nothing", {"--media-select", "0"}, false, {}},
        {"not a number selects nothing", {"--media-select", "abc"}, false, {}},
        {"a negative count selects nothing", {"--media-select", "-2"}, false, {}},
        {"recent", {"--media-source", "recent"}, false, {MediaPoolSource::recent(), {}, std::nullopt, std::nullopt}},
        {"the folder", {"--media-source", "folder"}, false,
         {MediaPoolSource::folder(c.lowerThirds.id), {}, std::nullopt, std::nullopt}},
        {"the folder without a pool fill", {"--media-source", "folder"}, true, {}},
        {"an unknown source", {"--media-source", "Favorites"}, false, {}},
        {"list", {"--media-layout", "list"}, false, {std::nullopt, {}, std::nullopt, MediaPoolLayout::list}},
        {"grid leaves the stored layout", {"--media-layout", "grid"}, false, {}},
        {"pre-show", {"--media-playlist", "preshow"}, false, {std::nullopt, {}, c.preShow, std::nullopt}},
        {"holding", {"--media-playlist", "holding"}, false, {std::nullopt, {}, c.holding, std::nullopt}},
        {"post-show", {"--media-playlist", "postshow"}, false, {std::nullopt, {}, c.postShow, std::nullopt}},
        {"custom", {"--media-playlist", "custom"}, false, {std::nullopt, {}, c.custom.id, std::nullopt}},
        {"custom without a pool fill", {"--media-playlist", "custom"}, true, {}},
        {"a flag as the last argument", {"--media-select", "3", "--media-source"}, false,
         {std::nullopt, {c.alpha.id, c.bravo.id, c.charlie.id}, std::nullopt, std::nullopt}},
    };
    // The comparison sits inside `EXPECT_TRUE`, so a failure does not print the two option sets;
    // the label in `what` is what identifies the case.
    for (const Case& test : cases)
        EXPECT_TRUE(mediaPoolOptionsFor(test.args, test.plain ? c.plain() : c.full()) == test.expected) << test.what;

    MediaPoolChoices noBuiltIns = c.full();
    // With no id for the holding playlist, the argument must give no playlist at all and not fall
    // back to another one.
    noBuiltIns.holdingPlaylistID = std::nullopt;
    EXPECT_EQ(mediaPoolOptionsFor({"--media-playlist", "holding"}, noBuiltIns).playlistID, std::nullopt);
}

TEST(ApplyMediaPoolFlags, StoresTheOptionsAndStagesProgressAndTheJob) {
    FakeAppState state;
    // Fills the stored options with values first. The comparison with empty options below then
    // proves that the call replaces what was stored, even when no media pane argument is given.
    setMediaPoolOptions({MediaPoolSource::missing(), {}, Uuid::random(), MediaPoolLayout::list});
    applyMediaPoolFlags(*state, {"velmorant", "--snapshot", "x.png", "--import-progress", "--youtube-job", "live"});
    EXPECT_TRUE(mediaPoolOptions() == MediaPoolSnapshotOptions{});
    ASSERT_TRUE(state->mediaImport());
    EXPECT_EQ(*state->mediaImport(), (MediaImportProgress{2, 40}));
    ASSERT_TRUE(state->youTubeImport());
    EXPECT_TRUE(state->youTubeImport()->isLiveStream);

    // Values it does not know leave the model's job alone.
    const auto job = state->youTubeImport();
    // The unknown job name and the valid layout come in one call, to show that ignoring the first
    // does not stop the second from being stored.
    applyMediaPoolFlags(*state, {"--youtube-job", "paused", "--media-layout", "list"});
    EXPECT_EQ(state->youTubeImport(), job);
    EXPECT_EQ(mediaPoolOptions().layout, MediaPoolLayout::list);
    // The options are not held by `state` and would outlive this test, so they are emptied for
    // whichever test runs next.
    setMediaPoolOptions({});
}

class FillMediaPoolTest : public SnapshotMediaFixture {};

TEST_F(FillMediaPoolTest, LeavesFoldersFavouritePlaylistsAndAMissingFile) {
    // The import below needs a movie that has to be encoded first, so a build of FFmpeg without
    // that encoder skips the test instead of failing it.
    if (!TestMovie::encoderAvailable()) GTEST_SKIP() << "this FFmpeg has no libx264";
    std::optional<TestMediaPair> pair;
    // The import reports through its callback, which arrives only while `runUntil` delivers the
    // pending work. The fill must not start before the pair is there.
    importTestMedia(*services, pacing, [&](TestMediaPair p) { pair = p; });
    ASSERT_TRUE(runUntil([&] { return pair.has_value(); }));

    bool filled = false;
    fillMediaPool(*state, services.get(), pacing, [&] { filled = true; });
    ASSERT_TRUE(runUntil([&] { return filled; }));
    // The fixture records waits instead of sleeping, so these 3.3 seconds cost no real time. The
    // list began before the import, yet holds the same four waits that the fill alone gives in the
    // next test, so the import must not add one.
    EXPECT_EQ(waits, (std::vector<double>{0.5, 0.3, 1, 1.5}));

    // A copy taken after the fill has finished, so all lookups below read the same state of the
    // library.
    const auto document = library->document();
    // Finds an asset by its file name. `ADD_FAILURE` records the failure but does not return, so a
    // default asset is handed back; the test still fails, even if that default happens to satisfy
    // the caller's check.
    auto asset = [&](const std::string& file) {
        for (const auto& a : document.assets)
            if (a.url.filename() == file) return a;
        ADD_FAILURE() << file << " is not in the library";
        return MediaAsset{};
    };
    // The outer loop goes over the playlist's items, so the names come out in playing order and
    // repeats are kept. An item whose asset is not in the library adds no name, which leaves the
    // list too short for the comparison.
    auto namesOf = [&](const MediaPlaylist& playlist) {
        std::vector<std::string> names;
        for (const auto& item : playlist.items)
            for (const auto& a : document.assets)
                if (a.id == item.assetID) names.push_back(a.url.filename().string());
        return names;
    };
    // This folder is not built in, so there is no fixed id to compare with and it has to be found
    // by name.
    std::optional<Uuid> lowerThirds;
    for (const auto& folder : document.folders)
        if (folder.name == "Lower Thirds") lowerThirds = folder.id;
    ASSERT_TRUE(lowerThirds);
    EXPECT_EQ(asset("Lower Third Name.png").folderID, lowerThirds);
    EXPECT_EQ(asset("Sponsor Acme.png").folderID, MediaFolder::sponsors().id);
    EXPECT_EQ(asset("Opening Titles.mov").folderID, MediaFolder::preShow().id);

    // Collects every favourite instead of checking one asset, so an extra favourite fails the test
    // too.
    std::vector<std::string> favourites;
    for (const auto& a : document.assets)
        if (a.isFavorite) favourites.push_back(a.url.filename().string());
    EXPECT_EQ(favourites, std::vector<std::string>{"Welcome.png"});

    const auto holding = state->holdingPlaylist();
    ASSERT_TRUE(holding);
    EXPECT_EQ(namesOf(*holding), (std::vector<std::string>{"Holding Slide.png", "Opening Titles.mov"}));
    std::vector<MediaPlaylist> customs;
    for (const auto& playlist : document.playlists)
        if (playlist.kind == PlaylistKind::custom) customs.push_back(playlist);
    // Must be an `ASSERT`, because calling `front()` on an empty vector is undefined. The exact
    // count also catches a second custom playlist.
    ASSERT_EQ(customs.size(), 1u);
    EXPECT_EQ(customs.front().name, "Halftime");
    EXPECT_EQ(namesOf(customs.front()),
              (std::vector<std::string>{"Countdown.png", "Opening Titles.mov", "Sponsor Acme.png"}));

    // The entry has to stay in the library, marked as missing, while its file is gone from the
    // disk. `Countdown.png` is the counterpart, showing that the mark is not simply set on
    // everything.
    EXPECT_TRUE(asset("Old Promo.png").missing);
    EXPECT_FALSE(std::filesystem::exists(mediaFolder() / "Old Promo.png"));
    EXPECT_FALSE(asset("Countdown.png").missing);
    ASSERT_TRUE(state->lastMediaImportReport());
    EXPECT_TRUE(state->alertsModel.alerts().empty());

    // The arguments then pick the favourite and the custom playlist from what the fill left.
    applyMediaPoolFlags(*state, {"--media-source", "favorites", "--media-select", "3", "--media-playlist", "custom"});
    // Three were asked for, but `Welcome.png` is the only favourite, so the selection holds one
    // id.
    EXPECT_EQ(mediaPoolOptions().selection, std::set<Uuid>{asset("Welcome.png").id});
    EXPECT_EQ(mediaPoolOptions().playlistID, customs.front().id);
    applyMediaPoolFlags(*state, {"--media-source", "folder"});
    EXPECT_EQ(mediaPoolOptions().source, MediaPoolSource::folder(*lowerThirds));
}

TEST_F(FillMediaPoolTest, WithoutServicesEveryLibraryStepIsSkippedButTheWaitsStay) {
    // The services are taken out of the state as well as passed as null, so the fill cannot reach
    // them by either way.
    state->services.forceSet(nullptr);
    bool filled = false;
    fillMediaPool(*state, nullptr, pacing, [&] { filled = true; });
    // The callback must still come when there is nothing to do, or a caller waiting for it would
    // never go on.
    ASSERT_TRUE(runUntil([&] { return filled; }));
    EXPECT_EQ(waits, (std::vector<double>{0.5, 0.3, 1, 1.5}));
    // With the library steps skipped, nothing may ask for a time bound either.
    EXPECT_TRUE(deadlines.empty());
    EXPECT_TRUE(library->document().assets.empty());
}

}  // namespace
}  // namespace velmorant::test
