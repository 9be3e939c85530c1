// The operator's replay from the model over the real engine coordinator: a few seconds of the
// test pattern at 29.97 recorded, In, Out and a GOAL marker set through the model, a clip
// saved and read back by ffprobe, the marker in the recording folder, and the review transport.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ReplayFixture.h"
#include "replayservice/MarkersFile.h"
#include "recording/RecordingEngine.h"
#include "settings/AppSettings.h"
#include "capture/MockCaptureProvider.h"
#include "app/AppServices.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {
namespace {

class ReplayActionsEndToEndTest : public test::ReplayFixture {
protected:
    /// Publishes the status until the live recording holds `frame`.
    bool recordedThrough(int64_t frame) {
        return drainUntil(
            [&] {
                coordinator->publishStatus();
                return state->engine().seriesID && state->clocks.liveFrame().value_or(-1) >= frame;
            },
            30);
    }
};

TEST_F(ReplayActionsEndToEndTest, PointsMarkerAndClipOfTheRecordedTestPatternReachTheirFiles) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) {
        if (std::getenv("CI")) FAIL() << "ffprobe is missing";
        GTEST_SKIP() << "ffprobe is not installed";
    }
    AppSettings& settings = state->settings();
    const auto pattern = state->mockProvider->patternDevice();
    settings.selectedDeviceID.set(pattern->info().id);
    settings.monitorInputsWhenIdle.set(false);
    // Short segments, so the clip's frames are in complete segment files soon after Out.
    settings.segmentDurationSeconds.set(2);
    CaptureConfiguration configuration = settings.captureConfiguration();
    // A small picture keeps the pattern near real time on a busy machine: a starved pattern
    // leaves gaps in the numbering.
    configuration.format.width = 640;
    configuration.format.height = 360;
    configuration.format.scanMode = ScanMode::progressive;
    configuration.format.frameRate = FrameRate{1001, 30000};
    settings.captureConfiguration.set(configuration);
    state->syncEngineInputFromSettings();
    build();
    state->services.forceSet(coordinator);
    coordinator->startCapture(pattern->info().id, configuration);

    // In, the marker and Out at the live frame of their moment, about 1.5, 3 and 4 s in.
    ASSERT_TRUE(recordedThrough(45));
    state->markIn();
    ASSERT_TRUE(recordedThrough(90));
    state->addMarker(MarkerCategory::goal);
    ASSERT_TRUE(recordedThrough(120));
    state->markOut();
    ASSERT_TRUE(recordedThrough(180));
    ASSERT_TRUE(state->replayModel.inPoint() && state->replayModel.outPoint());
    const int64_t in = *state->replayModel.inPoint(), out = *state->replayModel.outPoint();
    ASSERT_LT(in, out);
    ASSERT_EQ(state->replayModel.markers().size(), 1u);
    const ReplayMarker marked = state->replayModel.markers()[0];
    EXPECT_EQ(marked.label, "GOAL");
    EXPECT_EQ(marked.seriesID, *state->engine().seriesID);

    state->saveClip("Goal replay");
    ASSERT_EQ(state->replayModel.pendingExports().size(), 1u);
    ASSERT_TRUE(drainUntil([&] { return state->replayModel.pendingExports().empty(); }, 30))
        << ::testing::PrintToString(alertTitles());
    ASSERT_EQ(state->clips().size(), 1u) << ::testing::PrintToString(alertTitles());
    const ReplayClip& clip = state->clips()[0];
    EXPECT_EQ(clip.inFrame, in);
    EXPECT_EQ(clip.outFrame, out);
    // The clip holds every picture the recording holds between In and Out. A pattern starved on
    // a busy machine leaves holes in the recording's numbering, and those stay holes in the clip.
    const auto index = coordinator->recorder()->index();
    ASSERT_TRUE(index);
    int64_t recorded = 0;
    for (int64_t frame = in; frame <= out; ++frame) recorded += index->holds(frame) ? 1 : 0;
    EXPECT_GT(recorded, (out - in + 1) / 2);
    EXPECT_EQ(test::ffprobeVideoPacketCount(clip.url), recorded) << "of " << out - in + 1 << " frame numbers";

    coordinator->replayTransport().waitForMarkerWrites();
    const auto folder = coordinator->recorder()->sessionDirectory();
    ASSERT_TRUE(folder);
    const auto saved = MarkersFile::decode(Json::readFile(*folder / ReplayMarker::fileName));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].id, marked.id);
    EXPECT_EQ(saved[0].seriesID, marked.seriesID);
    EXPECT_EQ(saved[0].frame, marked.frame);
    EXPECT_EQ(saved[0].category, MarkerCategory::goal);
    EXPECT_EQ(saved[0].colorHex, "#FF3B30");

    // The review transport opens the review and moves the coordinator's review engine.
    state->reviewSeek(in);
    state->reviewStep(3);
    EXPECT_TRUE(state->replayModel.isReviewing());
    ReplayEngine* review = coordinator->reviewEngine();
    ASSERT_NE(review, nullptr);
    // The seek decodes on the review's own queue before the step lands.
    EXPECT_TRUE(drainUntil([&] { return review->status().currentFrame == in + 3; }, 10))
        << ::testing::PrintToString(review->status().currentFrame);
    EXPECT_EQ(review->status().mode, ProgramMode::replay);
    state->exitReview();
    settle();
    EXPECT_EQ(review->status().mode, ProgramMode::live);
}

}  // namespace
}  // namespace velmorant
