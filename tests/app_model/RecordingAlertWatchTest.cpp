/*
 * Feeds a RecordingAlertWatch invented recorder statistics at chosen times and checks the alerts
 * it raises and the status it fills in. Ticker holds the watch together with the EngineStatus that
 * update writes to, so what one tick leaves behind is the starting point of the next. Most alerts
 * depend on a change between two ticks, which makes the order of the ticks part of each test.
 * Results are read in two places: the alerts returned by a tick, and status fields such as
 * isRecording, recordingFailure and the disk warnings.
 */
#include "app/RecordingAlertWatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "recording/RecordingEngine.h"

namespace velmorant {
namespace {

// One watch driven tick by tick; each tick returns the titles and details raised.
struct Ticker {
    RecordingAlertWatch watch;
    EngineStatus status;
    DiskStatus disk;
    // The nearly-full alert quotes this length: 90 seconds appears in its text as 1:30, so
    // changing the value breaks that expected string.
    double bufferSeconds = 90;

    // The capture state is set before update runs, because the same statistics raise different
    // alerts while capturing and while idle. The time comes from the caller, so no test waits on a
    // real clock.
    std::vector<OperatorAlert> tick(const RecordingStatistics& stats, double now, bool active = true) {
        status.captureState = active ? CaptureState::capturing() : CaptureState::idle();
        return watch.update(status, {stats, disk, now, bufferSeconds, true});
    }
    // Looks at the warnings in status, which the watch fills in, not at the disk member, which is
    // only its input.
    bool showsCannotKeepUp() const {
        const auto& w = status.disk.warnings;
        return std::find(w.begin(), w.end(), StorageWarning::cannotKeepUp) != w.end();
    }
};

std::vector<std::string> titles(const std::vector<OperatorAlert>& alerts) {
    std::vector<std::string> out;
    for (const OperatorAlert& a : alerts) out.push_back(a.title);
    return out;
}

TEST(RecordingAlertWatch, AlertTextsAndSeverities) {
    struct Case {
        const char* name;
        RecordingStatistics before, after;
        bool unavailable;
        OperatorAlert::Severity severity;
        std::string title, detail;
    };
    RecordingStatistics restarted;
    restarted.encoderRestarts = 1;
    restarted.encoderLostFrames = 12;
    RecordingStatistics failed;
    failed.failure = "The drive went away.";
    RecordingStatistics halted;
    halted.storageHalted = true;
    RecordingStatistics reclaiming;
    reclaiming.reclaimingSpace = true;
    // Each row is a step from one snapshot to another, and {} stands for default statistics. The
    // rows that end in "Recording again" therefore start with the fault and step to {}.
    const Case cases[] = {
        {"encoder restarted", {}, restarted, false, OperatorAlert::Severity::warning, "Recording encoder restarted",
         "The recording's video encoder stopped working and was started again. About 12 pictures were not "
         "recorded; recording carries on."},
        {"failure", {}, failed, false, OperatorAlert::Severity::critical, "Not recording",
         "The drive went away. Nothing new is being written. Check the recording drive in Settings › Recording, "
         "then stop and start recording."},
        {"failure cleared", failed, {}, false, OperatorAlert::Severity::info, "Recording again",
         "Files are being written to the recording drive again."},
        {"halted, drive gone", {}, halted, true, OperatorAlert::Severity::critical,
         "Recording paused: the recording drive is not available",
         "Nothing new is being written. Reconnect the drive, or choose another in Settings › Recording; recording "
         "carries on by itself."},
        {"halted, drive full", {}, halted, false, OperatorAlert::Severity::critical,
         "Recording paused: the drive is full",
         "Nothing new is being written. Free space on the recording drive (or lower Minimum free space in "
         "Settings › Storage); recording carries on by itself."},
        {"halt ended", halted, {}, false, OperatorAlert::Severity::info, "Recording again",
         "There is room on the drive again."},
        {"reclaiming", {}, reclaiming, false, OperatorAlert::Severity::warning, "The recording drive is nearly full",
         "To keep recording, the oldest footage is being deleted (never the last 1:30, which the delay and "
         "replay need). Free space on the drive to keep it all."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ticker ticker;
        // Both halted rows use the same statistics. This warning on the disk input is what turns
        // "the drive is full" into "not available".
        if (c.unavailable) ticker.disk.warnings = {StorageWarning::unavailable};
        // Sets the baseline. Its alerts are not checked, since a row that starts out halted can
        // raise one on this very tick.
        ticker.tick(c.before, 1.0);
        const auto alerts = ticker.tick(c.after, 1.05);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].severity, c.severity);
        EXPECT_EQ(alerts[0].title, c.title);
        EXPECT_EQ(alerts[0].detail, c.detail);
        EXPECT_TRUE(ticker.tick(c.after, 1.1).empty());  // an edge raises once
    }
}

TEST(RecordingAlertWatch, FailuresAlertOncePerTextAndRecordingStopsWhileFailedOrHalted) {
    Ticker ticker;
    RecordingStatistics stats;
    stats.isRecording = true;
    ticker.tick(stats, 0);
    EXPECT_TRUE(ticker.status.isRecording);
    stats.failure = "A";
    EXPECT_EQ(titles(ticker.tick(stats, 0.05)), std::vector<std::string>{"Not recording"});
    EXPECT_FALSE(ticker.status.isRecording);
    EXPECT_EQ(ticker.status.recordingFailure, "A");
    EXPECT_TRUE(ticker.tick(stats, 0.1).empty());
    // The failure never cleared between A and B. A different text is enough to count as a new
    // failure, while the same text on the tick before stayed silent.
    stats.failure = "B";
    EXPECT_EQ(titles(ticker.tick(stats, 0.15)), std::vector<std::string>{"Not recording"});
    // Capture stops: the stored failure goes without an alert.
    EXPECT_TRUE(ticker.tick(stats, 0.2, false).empty());
    EXPECT_EQ(ticker.status.recordingFailure, std::nullopt);

    // The recorder still claims isRecording here, and the disk input carries no warning. The
    // status must nevertheless say not recording, and gains belowMinimum from the halt alone.
    RecordingStatistics halted;
    halted.isRecording = true;
    halted.storageHalted = true;
    ticker.tick(halted, 0.25, false);
    EXPECT_FALSE(ticker.status.isRecording);
    EXPECT_EQ(ticker.status.disk.warnings, std::vector<StorageWarning>{StorageWarning::belowMinimum});
}

TEST(RecordingAlertWatch, AHaltThatBeganWhileIdleRaisesNoPauseButItsEndIsReported) {
    Ticker ticker;
    RecordingStatistics halted;
    halted.storageHalted = true;
    EXPECT_TRUE(ticker.tick(halted, 0, false).empty());
    EXPECT_TRUE(ticker.tick(halted, 0.05, true).empty());  // recording starts, still full
    EXPECT_EQ(titles(ticker.tick({}, 0.1, true)), std::vector<std::string>{"Recording again"});

    RecordingStatistics restarted;
    restarted.encoderRestarts = 3;
    EXPECT_EQ(ticker.tick(restarted, 0.15, false).size(), 1u);  // restarts alert even while idle
    EXPECT_TRUE(ticker.tick({}, 0.2, false).empty());          // a new recording lowers the count
    // The count is compared with the previous tick, not with the highest seen: after the drop from
    // 3 to 0, a rise to 1 alerts again.
    restarted.encoderRestarts = 1;
    EXPECT_EQ(ticker.tick(restarted, 0.25, false).size(), 1u);
}

TEST(RecordingAlertWatch, AHaltStaysWithTheDriveItBeganOnWhenAnotherIsChosen) {
    Ticker ticker;
    ticker.disk.path = "/media/small/Velmorant";
    RecordingStatistics halted;
    halted.storageHalted = true;
    EXPECT_EQ(titles(ticker.tick(halted, 0)), std::vector<std::string>{"Recording paused: the drive is full"});
    const std::vector<StorageWarning> full{StorageWarning::belowMinimum};
    EXPECT_EQ(ticker.status.disk.warnings, full);
    // Recording stops; the recorder keeps its halt, and so does the full drive.
    EXPECT_TRUE(ticker.tick(halted, 0.05, false).empty());
    EXPECT_EQ(ticker.status.disk.warnings, full);
    // Another drive is chosen: it is not full, whatever the recorder still holds.
    ticker.disk.path = "/home/op/Movies/Velmorant";
    EXPECT_TRUE(ticker.tick(halted, 0.1, false).empty());
    EXPECT_TRUE(ticker.status.disk.warnings.empty());
    // Recording starts there: nothing is raised until the recorder writes, and then nothing false.
    EXPECT_TRUE(ticker.tick(halted, 0.15, true).empty());
    EXPECT_TRUE(ticker.status.disk.warnings.empty());
    // A tick without the halt ends it. Without this step the halted tick below would continue the
    // old halt instead of beginning a new one on the path set by then.
    ticker.tick({}, 0.2, true);
    // The drive chosen back is full again: the next halt there is told as before.
    ticker.disk.path = "/media/small/Velmorant";
    EXPECT_EQ(titles(ticker.tick(halted, 0.25)), std::vector<std::string>{"Recording paused: the drive is full"});
}

TEST(RecordingAlertWatch, ADroppedWriteShowsCannotKeepUpForFiveSecondsFromTheLastDrop) {
    Ticker ticker;
    RecordingStatistics stats;
    ticker.tick(stats, 100);
    EXPECT_FALSE(ticker.showsCannotKeepUp());
    stats.writerDropped = 1;
    ticker.tick(stats, 101);
    EXPECT_TRUE(ticker.showsCannotKeepUp());
    ticker.tick(stats, 103.9);
    EXPECT_TRUE(ticker.showsCannotKeepUp());
    // The drop at 101 alone would show until 106. A second one at 104 moves the end to 109, so
    // 108.95 still shows the warning and 109 exactly does not.
    stats.writerDropped = 2;
    ticker.tick(stats, 104);
    ticker.tick(stats, 108.95);
    EXPECT_TRUE(ticker.showsCannotKeepUp());
    ticker.tick(stats, 109);
    EXPECT_FALSE(ticker.showsCannotKeepUp());
    // A lower count (a new recording) is taken without showing anything.
    stats.writerDropped = 0;
    ticker.tick(stats, 110);
    EXPECT_FALSE(ticker.showsCannotKeepUp());
}

}  // namespace
}  // namespace velmorant
