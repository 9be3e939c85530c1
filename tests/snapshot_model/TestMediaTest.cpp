// The test media reach the library through `importTestMedia` and the pool set through the
// model: written once or on every call as they should be, in this test's own temporary folder,
// and never waited for longer than the bound.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include <QImage>

#include "SnapshotMediaFixture.h"
#include "snapshot/model/SnapshotPalette.h"
#include "snapshot/model/TestMedia.h"
#include "snapshot/model/TestMovie.h"
#include "snapshot/model/TestPictures.h"

namespace velmorant::test {
namespace {

using namespace DebugSnapshot;

// The whole file, read in binary so that no byte is converted. A file that cannot be opened gives
// an empty string.
std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the import against the fixture's library. Work on other threads comes back through the main
// executor and bounds are kept in `deadlines`, so a test decides when either takes effect.
class TestMediaTest : public SnapshotMediaFixture {
protected:
    /// Runs `importTestMedia` to its end; the pair it handed on (none when it never ended).
    std::optional<TestMediaPair> importTestMedia(TestMovieWriter writer = {}) {
        std::optional<TestMediaPair> pair;
        int calls = 0;
        DebugSnapshot::importTestMedia(*services, pacing, [&](TestMediaPair p) {
            pair = p;
            ++calls;
        }, std::move(writer));
        runUntil([&] { return pair.has_value(); });
        // No call at all is allowed, as the pair is then empty, but a second one would mean that
        // two ends of the same wait both got through.
        EXPECT_LE(calls, 1);
        return pair;
    }
    // Read from the library's own document, not from the model, so it shows what the import really
    // stored.
    std::vector<MediaAsset> preShowAssets() {
        std::vector<MediaAsset> assets;
        for (const auto& asset : library->document().assets)
            if (asset.folderID == MediaFolder::preShow().id) assets.push_back(asset);
        return assets;
    }
};

TEST_F(TestMediaTest, FirstCallWritesBothFilesAndImportsThemIntoPreShow) {
    if (!TestMovie::encoderAvailable()) GTEST_SKIP() << "this FFmpeg has no libx264";
    const auto pair = importTestMedia();
    ASSERT_TRUE(pair);
    EXPECT_EQ(*pair, (TestMediaPair{mediaFolder() / "Opening Titles.mov", mediaFolder() / "Welcome.png"}));
    EXPECT_EQ(filesIn(mediaFolder()), (std::vector<std::string>{"Opening Titles.mov", "Welcome.png"}));
    const QImage still(QString::fromStdString(pair->still.string()));
    EXPECT_EQ(still.size(), QSize(1280, 720));
    // The centre of the still is plain indigo, the fill it is drawn with.
    EXPECT_EQ(still.pixel(640, 360), SnapshotPalette::indigo | 0xff000000u);
    EXPECT_EQ(ffprobeVideoPacketCount(pair->movie), 180);

    std::vector<std::string> names;
    for (const auto& asset : preShowAssets()) names.push_back(asset.url.filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Opening Titles.mov", "Welcome.png"}));
    // Both awaits were bounded, and neither bound was needed.
    ASSERT_EQ(deadlines.size(), 2u);
    // The first bound belongs to the movie writer and the second to the library import, in the
    // order the two are awaited.
    EXPECT_EQ(deadlines[0].first, 30);
    EXPECT_EQ(deadlines[1].first, 30);
    // Fired after everything has ended, the bounds must do nothing; a "did not finish" trace would
    // show that one was still armed.
    fireDeadlines();
    EXPECT_TRUE(traces.empty());
}

TEST_F(TestMediaTest, LaterCallsWriteNothingAndImportTheSameTwoFilesAgain) {
    if (!TestMovie::encoderAvailable()) GTEST_SKIP() << "this FFmpeg has no libx264";
    const auto first = importTestMedia();
    ASSERT_TRUE(first);
    // Equal write times later on show that the files were left alone, which comparing their
    // content could not.
    const auto movieTime = std::filesystem::last_write_time(first->movie);
    const auto stillTime = std::filesystem::last_write_time(first->still);
    const auto assetsBefore = library->document().assets.size();

    int movieWrites = 0;
    // Drops the two bounds of the first call, so that the count below belongs to the second call
    // alone.
    deadlines.clear();
    // Counts its calls and reports failure. As both files exist, it should not be asked at all.
    const auto second = importTestMedia([&](const std::filesystem::path&) { return ++movieWrites, false; });
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(movieWrites, 0);
    EXPECT_EQ(std::filesystem::last_write_time(first->movie), movieTime);
    EXPECT_EQ(std::filesystem::last_write_time(first->still), stillTime);
    // Only the import was awaited, and the library knew both files already.
    EXPECT_EQ(deadlines.size(), 1u);
    EXPECT_EQ(library->document().assets.size(), assetsBefore);
    EXPECT_EQ(preShowAssets().size(), 2u);
}

TEST_F(TestMediaTest, AFolderThatCannotBeMadeGetsAnEmptyImportAndTheSameLocations) {
    // The temporary folder is a file: nothing can be made below it.
    std::filesystem::remove_all(temporary);
    // With a plain file in its place, the media folder below it cannot be created.
    std::ofstream(temporary) << "not a folder";
    int movieWrites = 0;
    std::optional<TestMediaPair> pair;
    DebugSnapshot::importTestMedia(*services, pacing, [&](TestMediaPair p) { pair = p; },
                                   [&](const std::filesystem::path&) { return ++movieWrites, false; });
    // Whether or not the library answers an empty import, the bound ends the wait.
    runUntil([&] { return pair.has_value() || (pendingWaits.empty() && mainExecutor().pending() == 0); });
    if (!pair) fireDeadlines();
    ASSERT_TRUE(pair);
    // The caller still gets the usual two locations, though neither file exists, so later steps
    // need no separate case for a missing pair.
    EXPECT_EQ(*pair, TestMedia::pairIn(mediaFolder()));
    EXPECT_EQ(movieWrites, 0);
    EXPECT_TRUE(library->document().assets.empty());
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces.front().find("test media folder not used"), std::string::npos) << traces.front();
}

TEST_F(TestMediaTest, AMovieWriterThatNeverEndsIsAwaitedOnlyUpToTheBound) {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::optional<TestMediaPair> pair;
    int calls = 0;
    DebugSnapshot::importTestMedia(*services, pacing, [&](TestMediaPair p) {
        pair = p;
        ++calls;
    }, [released](const std::filesystem::path&) {
        released.wait();
        return false;
    });
    // Lets everything else run out. The writer still blocks, so there is no pair yet.
    settle();
    EXPECT_FALSE(pair);
    // Only the writer's bound exists, as the import does not begin before the movie has ended or
    // been given up.
    ASSERT_EQ(deadlines.size(), 1u);
    EXPECT_EQ(deadlines.front().first, 30);
    fireDeadlines();
    ASSERT_TRUE(runUntil([&] { return pair.has_value(); }));
    ASSERT_FALSE(traces.empty());
    EXPECT_EQ(traces.front(), "snapshot: the test movie did not finish within 30 s; going on");
    // The still alone was imported.
    ASSERT_EQ(preShowAssets().size(), 1u);
    EXPECT_EQ(preShowAssets().front().url.filename(), "Welcome.png");

    // The writer's late end changes nothing.
    release.set_value();
    // Gives the writer's thread time to hand its end to the main thread, so that `settle` delivers
    // it and the count below can catch a second callback.
    waitFor([&] { return mainExecutor().pending() > 0; }, 10'000);
    settle();
    EXPECT_EQ(calls, 1);
}

TEST_F(TestMediaTest, ALibraryThatNeverCallsBackIsAwaitedOnlyUpToTheBound) {
    // The library's answer is posted to the main thread, which this test does not serve until
    // the bound has passed.
    std::optional<TestMediaPair> pair;
    int calls = 0;
    DebugSnapshot::importTestMedia(*services, pacing, [&](TestMediaPair p) {
        pair = p;
        ++calls;
    }, [](const std::filesystem::path&) { return false; });
    // Waits for the writer's end to be queued but does not run it. One bound so far, for the
    // movie.
    ASSERT_TRUE(waitFor([&] { return deadlines.size() == 1 && mainExecutor().pending() > 0; }, 10'000));
    mainExecutor().drain();  // the movie writer's end: the import starts
    ASSERT_EQ(deadlines.size(), 2u);
    // The library has done its work by now, yet its answer sits in the main queue, which is not
    // served. To the import this looks like a library that does not call back.
    library->waitForPendingWork();
    EXPECT_FALSE(pair);
    // Only the import's bound is fired. The pair arrives within this very call, so nothing has to
    // be drained before the check.
    deadlines.back().second();
    ASSERT_TRUE(pair);
    EXPECT_EQ(traces.back(), "snapshot: the test media import did not finish within 30 s; going on");
    settle();  // the library's late answer
    EXPECT_EQ(calls, 1);
}

TEST_F(TestMediaTest, PoolSetIsRewrittenOnEveryCallWithTheUnreadableFileExactly) {
    std::filesystem::create_directories(mediaFolder());
    // The returned list names seven files, but the folder holds six at the end of this test:
    // "Welcome.png" is listed for the import and not written here.
    const auto files = writePoolSet(mediaFolder());
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"Holding Slide.png", "Sponsor Acme.png", "Lower Third Name.png",
                                               "Countdown.png", "Old Promo.png", "Promo.mkv", "Welcome.png"}));
    EXPECT_EQ(contentOf(mediaFolder() / "Promo.mkv"), "not a movie");
    struct Picture {
        const char* name;
        QRgb colour;
    };
    for (const Picture& picture : {Picture{"Holding Slide.png", SnapshotPalette::gray},
                                   Picture{"Sponsor Acme.png", SnapshotPalette::orange},
                                   Picture{"Lower Third Name.png", SnapshotPalette::teal},
                                   Picture{"Countdown.png", SnapshotPalette::red},
                                   Picture{"Old Promo.png", SnapshotPalette::brown}}) {
        const QImage read(QString::fromStdString((mediaFolder() / picture.name).string()));
        EXPECT_EQ(read.size(), QSize(1280, 720)) << picture.name;
        // This point is near the upper right, well away from the light bar that some of the
        // pictures may carry at the lower left, so it shows the plain fill.
        EXPECT_EQ(read.pixel(1000, 100), picture.colour | 0xff000000u) << picture.name;
    }

    // A run deleted the old promo and spoilt the unreadable file: the next call writes both again.
    std::filesystem::remove(mediaFolder() / "Old Promo.png");
    // Replaced by other text, so a writer that only filled in missing files would leave it wrong.
    std::ofstream(mediaFolder() / "Promo.mkv") << "something else entirely";
    writePoolSet(mediaFolder());
    EXPECT_TRUE(std::filesystem::exists(mediaFolder() / "Old Promo.png"));
    EXPECT_EQ(contentOf(mediaFolder() / "Promo.mkv"), "not a movie");
    EXPECT_EQ(filesIn(mediaFolder()), (std::vector<std::string>{"Countdown.png", "Holding Slide.png",
                                                                "Lower Third Name.png", "Old Promo.png",
                                                                "Promo.mkv", "Sponsor Acme.png"}));
}

TEST_F(TestMediaTest, PoolSetIsNotWrittenIntoAFolderThatIsNotOurs) {
    const auto elsewhere = scratch.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // The media folder is now a link to a folder of this user. It has to be refused all the same,
    // and nothing may be written through it.
    std::filesystem::create_directory_symlink(elsewhere, mediaFolder());
    // The names come back even though nothing was written, so the length of the list does not tell
    // whether the files exist.
    EXPECT_EQ(writePoolSet(mediaFolder()).size(), 7u);
    EXPECT_TRUE(filesIn(elsewhere).empty());

    bool done = false;
    importPoolSet(*state, pacing, [&] { done = true; });
    // The callback has already run without the main queue being served, because a refused folder
    // leaves nothing to wait for. The missing report below shows that no import was started.
    EXPECT_TRUE(done);
    EXPECT_FALSE(state->lastMediaImportReport());
}

TEST_F(TestMediaTest, PoolSetIsImportedThroughTheModelWithoutAnAnnouncement) {
    std::filesystem::create_directories(mediaFolder());
    // Put there by the test because the pool set lists this still but leaves its writing to
    // others.
    TestPictures::writePNG(TestPictures::solid(SnapshotPalette::indigo), mediaFolder() / "Welcome.png");
    bool done = false;
    importPoolSet(*state, pacing, [&] { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_TRUE(state->lastMediaImportReport());
    auto names = mediaFileNames();
    std::sort(names.begin(), names.end());
    // Six of the seven listed files. "Promo.mkv" holds plain text that cannot be read as a movie,
    // so it appears among the skipped ones instead.
    EXPECT_EQ(names, (std::vector<std::string>{"Countdown.png", "Holding Slide.png", "Lower Third Name.png",
                                               "Old Promo.png", "Sponsor Acme.png", "Welcome.png"}));
    EXPECT_FALSE(state->lastMediaImportReport()->skipped.empty());  // "Promo.mkv"
    // A file was skipped, and still no alert is raised: the report is the only trace of it.
    EXPECT_TRUE(state->alertsModel.alerts().empty());
    // The import sorts nothing into folders; that is left to the step that fills the pool.
    for (const auto& asset : library->document().assets) EXPECT_FALSE(asset.folderID) << asset.name;
}

TEST_F(TestMediaTest, PoolSetWithoutALibraryGoesOnAtOnce) {
    // With the services gone the callback comes within the call itself. No bound is set up either,
    // since there is no import to wait for.
    state->services.forceSet(nullptr);
    bool done = false;
    importPoolSet(*state, pacing, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(deadlines.empty());
}

}  // namespace
}  // namespace velmorant::test
