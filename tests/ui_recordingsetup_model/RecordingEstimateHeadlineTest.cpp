// The time-left headline's tone, texts and detail, and the model's recording-setup queries over
// a test model, without widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Estimates.h"
#include "ModelTestSupport.h"
#include "app/RecordingSetupQueries.h"
#include "ui/kit/model/Theme.h"
#include "ui/recordingsetup/model/RecordingEstimateHeadline.h"

namespace velmorant {
namespace {

using test::lasting;

// 500 GB free at 1 MB/s would last 500,000 s if the recording only grew. The other inputs keep
// their defaults, and the table expects a headline that names no time at all.
RecordingEstimate neverFilling() {
    RecordingEstimate estimate;
    estimate.inputs.bytesPerSecond = 1'000'000;
    estimate.inputs.freeBytes = 500'000'000'000;
    return estimate;
}

// Each limit is tested from both sides: destructive below 600 s, caution from 600 s up to 1800 s,
// no tone from there on. The limits belong to the calmer side, so exactly 600 s is already
// caution.
TEST(RecordingEstimateHeadline, ToneFollowsTheTimeLeft) {
    using Role = Theme::Role;
    struct Row {
        std::optional<RecordingEstimate> estimate;
        // Empty means the headline carries no tone; such rows also expect an empty symbol.
        std::optional<Role> tone;
        const char* symbol;
        const char* title;
    };
    // Minutes are cut, not rounded: 599.9 s is 9.998 min and reads 9, 1799.9 s reads 29. Under 60
    // s the title gives no number, so "About 0 min" never appears.
    const std::vector<Row> table{
        {lasting(59.99), Role::destructive, "exclamationmark.octagon.fill", "Less than a minute of recording"},
        {lasting(60), Role::destructive, "exclamationmark.octagon.fill", "About 1 min of recording"},
        {lasting(599.9), Role::destructive, "exclamationmark.octagon.fill", "About 9 min of recording"},
        {lasting(600), Role::caution, "exclamationmark.triangle.fill", "About 10 min of recording"},
        {lasting(1799.9), Role::caution, "exclamationmark.triangle.fill", "About 29 min of recording"},
        {lasting(1800), std::nullopt, "", "About 30 min of recording"},
        {neverFilling(), std::nullopt, "", "Records without filling the drive"},
    };
    for (const Row& row : table) {
        RecordingEstimateHeadline in;
        in.estimate = row.estimate;
        const auto view = RecordingEstimateHeadline::derive(in);
        // The title differs in every row, so it serves as the label that tells which row failed.
        EXPECT_EQ(view.tone, row.tone) << row.title;
        EXPECT_EQ(view.symbol, row.symbol) << row.title;
        EXPECT_EQ(view.title.toStdString(), row.title);
    }
    // Every ordered comparison with NaN is false, so a chain of "less than" checks would fall
    // through to no tone. An unusable time has to give the most urgent tone instead.
    EXPECT_EQ(RecordingEstimateHeadline::tone(std::nan("")), Role::destructive);
}

TEST(RecordingEstimateHeadline, ChecksThenNamesAMissingDriveAndPrefersAKnownEstimate) {
    // Neither an estimate nor a missing drive is set, which is the state before anything is known
    // about the drive. The same input is then filled in step by step, so later cases keep what
    // earlier ones set.
    RecordingEstimateHeadline in;
    auto view = RecordingEstimateHeadline::derive(in);
    EXPECT_EQ(view.title, "Checking the drive\u2026");
    EXPECT_TRUE(view.secondaryTitle);
    EXPECT_TRUE(view.detail.isEmpty());

    in.missingDrive = "Studio SSD";
    view = RecordingEstimateHeadline::derive(in);
    EXPECT_EQ(view.title, "Drive missing");
    EXPECT_EQ(view.symbol, "externaldrive.badge.xmark");
    EXPECT_EQ(view.tone, Theme::Role::destructive);
    EXPECT_EQ(view.detail, "Reconnect Studio SSD or choose another drive.");

    // A known estimate shows even while the drive is reported missing.
    RecordingEstimate estimate;
    // missingDrive is still set from the case above, which is what makes this a test of
    // precedence.
    estimate.inputs.freeBytes = 812'000'000'000;
    estimate.inputs.minimumFreeBytes = 10'000'000'000;
    // 18.4 MB/s times 3600 s is 66.24 GB, shown as 66 GB per hour. With recordsProgram set, the
    // detail names the same amount a second time for Program.mov.
    estimate.inputs.bytesPerSecond = 18'400'000;
    estimate.inputs.bufferSeconds = 7500;
    estimate.inputs.recordsProgram = true;
    in.estimate = estimate;
    in.driveName = "Studio SSD";
    in.codec = RecordingCodec::proRes422;
    view = RecordingEstimateHeadline::derive(in);
    EXPECT_EQ(view.detail, "Studio SSD \u00b7 812 GB free \u00b7 10 GB kept free \u00b7 ProRes 422 uses about 66 GB per "
                           "hour, and Program.mov another 66 GB per hour");
}

// ---- The model's queries

struct Queries : testing::Test {
    test::FakeAppState model;
    void record(bool on) {
        // The status is copied, changed in one field and set back whole. A fresh EngineStatus here
        // would drop the codec or disk a test had put in before.
        EngineStatus engine = model->engine();
        engine.captureState = on ? CaptureState::capturing() : CaptureState::idle();
        model->engine.set(engine);
    }
};

TEST_F(Queries, TheCodecOfARunningRecordingStaysWhatItIs) {
    EngineStatus engine = model->engine();
    engine.codec = RecordingCodec::proRes422HQ;
    model->engine.set(engine);
    // While idle the setting decides, even though the engine already reports another codec.
    model->settings().codec.set(RecordingCodec::h264Intra);
    EXPECT_EQ(recordingSetupCodec(*model, model->settings()), RecordingCodec::h264Intra);
    record(true);
    // The setting changes after the recording has begun, yet the answer must be the engine's
    // codec, as that is what the running files are written in.
    model->settings().codec.set(RecordingCodec::hevcIntra);
    EXPECT_EQ(recordingSetupCodec(*model, model->settings()), RecordingCodec::proRes422HQ);
}

TEST_F(Queries, AMissingDriveIsNamedOnlyOnceAPathWasReported) {
    EngineStatus engine = model->engine();
    engine.disk.isAvailable = false;
    // Unavailable with an empty path means no drive has been reported yet, so there is nothing to
    // call missing.
    engine.disk.path.clear();
    model->engine.set(engine);
    EXPECT_EQ(missingRecordingDrive(*model, model->settings()), std::nullopt);
    engine.disk.path = "/media/show/Studio SSD/Recordings";
    engine.disk.volumeName = "Studio SSD";
    model->engine.set(engine);
    EXPECT_EQ(missingRecordingDrive(*model, model->settings()), "Studio SSD");
    // A lone dash as the volume name counts as no name. The answer then comes from the last part
    // of the folder in the settings, "Show Folder", and not from the engine's path, which would
    // give "Recordings".
    engine.disk.volumeName = "\u2014";
    model->engine.set(engine);
    model->settings().recordingRootURL.set("/media/show/Studio SSD/Show Folder");
    EXPECT_EQ(missingRecordingDrive(*model, model->settings()), "Show Folder");
    // Path, dash and folder all stay as they were, so availability alone clears the answer.
    engine.disk.isAvailable = true;
    model->engine.set(engine);
    EXPECT_EQ(missingRecordingDrive(*model, model->settings()), std::nullopt);
}

TEST_F(Queries, TheEstimateComesFromTheRecordingOrTheListedDrive) {
    RecordingEstimate live;
    // 42 bytes is a marker no listed drive has: wherever it turns up below, the result is the live
    // estimate and not one computed for a drive.
    live.inputs.freeBytes = 42;
    model->recordingEstimate.set(live);
    RecordingDrive media;
    media.url = "/media/show/Media SSD";
    media.name = "Media SSD";
    media.freeBytes = 300'000'000'000;
    // The folder lies below the drive's url rather than being equal to it, so the drive must be
    // found by containment.
    model->settings().recordingRootURL.set("/media/show/Media SSD/Recordings");
    const CaptureFormat format = model->settings().mockFormat();

    // Drive found: computed for it.
    auto estimate = recordingSetupEstimate(*model, model->settings(), {media}, std::nullopt);
    // Asserted, not expected: the test has to stop here when the optional is empty, because the
    // next lines dereference it.
    ASSERT_TRUE(estimate);
    EXPECT_EQ(estimate->inputs.freeBytes, 300'000'000'000);
    EXPECT_EQ(recordingDriveName(*model, model->settings(), {media}), "Media SSD");
    EXPECT_FALSE(estimate->inputs.keepsEverything);
    // Keeping the whole show: nothing the buffer records is ever deleted.
    model->settings().keepWholeRecording.set(true);
    // The estimate is a value, so it has to be asked for again after the setting changes.
    estimate = recordingSetupEstimate(*model, model->settings(), {media}, std::nullopt);
    ASSERT_TRUE(estimate);
    EXPECT_TRUE(estimate->inputs.keepsEverything);
    model->settings().keepWholeRecording.set(false);
    // No drive holds the folder: the live estimate without a format, none with one.
    model->settings().recordingRootURL.set("/media/show/Gone/Recordings");
    estimate = recordingSetupEstimate(*model, model->settings(), {media}, std::nullopt);
    ASSERT_TRUE(estimate);
    EXPECT_EQ(estimate->inputs.freeBytes, 42);
    // Same folder and drives as the call before; the format passed in is the only difference, and
    // it rules out falling back to the live estimate.
    EXPECT_EQ(recordingSetupEstimate(*model, model->settings(), {media}, format), std::nullopt);
    // Recording: always the live one.
    model->settings().recordingRootURL.set("/media/show/Media SSD/Recordings");
    record(true);
    // Both the listed drive and the format would lead to a computed estimate of 300 GB free here,
    // so the 42 below shows that recording takes precedence over them.
    estimate = recordingSetupEstimate(*model, model->settings(), {media}, format);
    ASSERT_TRUE(estimate);
    EXPECT_EQ(estimate->inputs.freeBytes, 42);
}

}  // namespace
}  // namespace velmorant
