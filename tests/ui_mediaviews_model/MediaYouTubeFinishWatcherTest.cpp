// The watcher of finished YouTube downloads hears each new finished asset once, over a test
// model, without widgets.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "app/AppState.h"
#include "app/YouTubeImportJob.h"
#include "ui/mediaviews/model/MediaYouTubeFinishWatcher.h"

namespace velmorant {
namespace {

TEST(MediaYouTubeFinishWatcherTest, FiresOnceForEachNewFinishedAsset) {
    test::FakeAppState state;
    YouTubeImportJob job;
    job.finishedAssetID = Uuid::random();
    state->youTubeImport.set(job);
    std::vector<Uuid> fired;
    MediaYouTubeFinishWatcher watcher(*state, [&](const Uuid& id) { fired.push_back(id); });
    EXPECT_TRUE(fired.empty()) << "the value present at the start";

    YouTubeImportJob next;
    next.url = "https://example.com/v";
    state->youTubeImport.set(next);  // running: no id
    next.finishedAssetID = Uuid::random();
    state->youTubeImport.set(next);
    next.phase = "done";
    state->youTubeImport.set(next);  // the same id again
    state->youTubeImport.set(std::nullopt);
    EXPECT_EQ(fired, std::vector<Uuid>{*next.finishedAssetID});
}

}  // namespace
}  // namespace velmorant
