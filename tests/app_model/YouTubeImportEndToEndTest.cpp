// Add from YouTube on the model end to end: the real importer runs the fake yt-dlp of the
// importer's tests, and the real media library in a scratch folder takes the video.
#include <gtest/gtest.h>

#include <thread>

#include "AppTestSupport.h"
#include "media/MediaLibrary.h"
#include "media/ThumbnailService.h"
#include "support/TestSupport.h"
#include "youtube/YouTubeImporter.h"
#include "youtube/FakeYouTube.h"
#include "youtube/MediaFixtures.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

TEST(YouTubeImportEndToEnd, AVideoEndsInMediaAndTheJobSaysSo) {
    test::FakeYouTube fake;
    test::TemporaryFolder scratch;
    ASSERT_TRUE(test::makeVideo(scratch.path() / "v.mp4", {"60000/1001", 1.0}));
    ASSERT_TRUE(test::makeAudio(scratch.path() / "a.m4a", 1.1));
    // The fake tool is pointed at the two generated files, so the import works on real video and
    // audio without a network.
    fake.set("video.src", (scratch.path() / "v.mp4").string());
    fake.set("audio.src", (scratch.path() / "a.m4a").string());
    fake.set("info.json", R"({"id":"abc123","title":"Mountain Walk","live_status":"not_live"})");

    auto state = test::makeState();
    const auto downloadsFolder = scratch.path() / "Downloads";
    state->settings().mediaDownloadsURL.set(downloadsFolder);
    YouTubeImporter::Options options;
    options.temporaryFolder = scratch.path() / "tmp";
    std::filesystem::create_directories(options.temporaryFolder);
    state->youTubeEnvironment.tool = makeYouTubeSupportTool(fake.tool);
    // The factory holds its own copies of the tool and the options, so it does not depend on the
    // locals of this test.
    state->youTubeEnvironment.makeImporter = [tool = fake.tool, options] {
        return makeYouTubeVideoSource(tool, options);
    };

    auto library = std::make_shared<MediaLibrary>(
        scratch.path() / "library", std::make_shared<ThumbnailService>(scratch.path() / "thumbs"), test::mainExecutor());
    // Carries each change of the library's document into the model, which is how the test's model
    // learns of assets the library took.
    Connection documents = library->connectChange([&](const MediaLibrary::Document& document) {
        state->mediaModel.mediaDocument.forceSet(MediaDocument{document.assets, document.playlists});
    });
    auto services = std::make_shared<FakeServices>();
    // The services keep a bare pointer, so the library has to outlive its use there; the end of
    // the test sets it back to null.
    services->library = library.get();
    state->services.forceSet(services);

    // Each completion of the media import stores its report first: one report, on this thread.
    std::vector<std::thread::id> reports;
    Connection reportWatch =
        state->lastMediaImportReport.connect([&](const auto&) { reports.push_back(std::this_thread::get_id()); });

    // Read before the import starts, because the checks at the end depend on how the deck stood
    // then.
    const bool parked = state->deckIsParked();
    state->startYouTubeImport("  youtube.com/watch?v=abc123 ", std::nullopt, false);
    EXPECT_EQ(state->youTubeImport()->url, "https://youtube.com/watch?v=abc123");
    ASSERT_TRUE(test::waitFor(
        [&] {
            // Results from the work threads reach the model only when this executor is drained, so
            // waiting without draining would not see the job end.
            test::mainExecutor().drain();
            return !state->youTubeImport()->isRunning();
        },
        60000));

    const YouTubeImportJob job = *state->youTubeImport();
    EXPECT_EQ(job.failure, std::nullopt);
    EXPECT_EQ(job.phase, "Added to Media");
    EXPECT_EQ(job.fraction, 1);
    ASSERT_TRUE(job.finishedAssetID);
    // The file name comes from the title in info.json, with .mp4 added.
    const auto asset = state->asset(downloadsFolder / "Mountain Walk.mp4");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->id, *job.finishedAssetID);
    // One comparison checks two things: there was exactly one report, and it came on the test's
    // own thread.
    EXPECT_EQ(reports, std::vector<std::thread::id>{std::this_thread::get_id()});
    if (parked) {
        ASSERT_TRUE(state->mediaPreviewCue());
        EXPECT_EQ(state->mediaPreviewCue()->assetID, asset->id);
        EXPECT_TRUE(job.cuedInPreview);
    } else {
        EXPECT_FALSE(state->mediaPreviewCue());
        EXPECT_FALSE(job.cuedInPreview);
    }
    EXPECT_TRUE(state->youTubeImportTask() && state->youTubeImportTask()->hasEnded());

    // Nothing further arrives later.
    library->waitForPendingWork();
    test::mainExecutor().drain();
    EXPECT_EQ(reports.size(), 1u);

    // The order matters. Shutdown comes first, the drain then delivers what was still queued while
    // the relay is connected, and only then is the relay cut. The pointer is cleared last because
    // `state` was declared before `library`, so it outlives it and still holds the services.
    library->shutdown();
    test::mainExecutor().drain();
    documents.disconnect();
    services->library = nullptr;
}

}  // namespace
}  // namespace velmorant
