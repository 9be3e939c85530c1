/*
 * Tests the text, colours and figures of the recording drive box, and the queries that supply its
 * estimate. The rules are called directly with hand-made disk states and estimates, mostly as
 * tables with one row per case, so no widget is involved. The query tests use a fake app state
 * instead: they change the engine's status, publish it again and ask once more. They settle when
 * the engine's published estimate is used and when a new one is worked out for a listed drive.
 */
#include <gtest/gtest.h>

#include "DriveSamples.h"
#include "ModelTestSupport.h"
#include "app/RecordingSetupQueries.h"
#include "format/ByteCount.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/SymbolGlyphs.h"
#include "ui/recordings/model/RecordingDriveRules.h"

namespace velmorant {
namespace {

using Role = Theme::Role;

/// An estimate whose drive lasts exactly `seconds` (Program recorded, no buffer to grow).
RecordingEstimate lasting(double seconds) {
    // At 1 MB per second each second costs a million bytes, so 1800 seconds means 1.8 GB free.
    // This lets the tables state time limits directly.
    RecordingEstimate estimate;
    estimate.inputs.bytesPerSecond = 1'000'000;
    estimate.inputs.freeBytes = int64_t(seconds * 1'000'000);
    estimate.inputs.recordsProgram = true;
    return estimate;
}

/// An estimate whose buffer fits on the drive: it never fills.
RecordingEstimate neverFilling() {
    // Ten seconds at 1 MB per second need 10 MB, far below the 500 GB free, so the buffer reaches
    // its full length and then stops growing.
    RecordingEstimate estimate;
    estimate.inputs.bytesPerSecond = 1'000'000;
    estimate.inputs.bufferSeconds = 10;
    estimate.inputs.freeBytes = 500'000'000'000;
    return estimate;
}

// The limits are exact: 1800 s is still plain, 1799 s is a caution, 600 s is the last caution and
// 599 s is destructive. Minutes are cut, not rounded, so 1799 s reads 29 min and never promises
// more time than there is.
TEST(RecordingDriveBox, HeadlineFollowsTheTimeLeft) {
    struct Row {
        std::optional<RecordingEstimate> estimate;
        std::optional<std::string> missing;
        std::string text;
        // Empty where the headline keeps its ordinary colour; the secondary flag below marks the
        // muted text used while nothing is known yet.
        std::optional<Role> role;
        bool secondary;
        std::string symbol;
        std::string spoken;
        std::string tip;
    };
    const std::string triangle = "exclamationmark.triangle.fill", octagon = "exclamationmark.octagon.fill";
    const std::vector<Row> table{
        {lasting(1800), {}, "30 min left", {}, false, "", "30 minutes of recording left", ""},
        {lasting(1799), {}, "29 min left", Role::caution, false, triangle, "29 minutes of recording left", ""},
        {lasting(600), {}, "10 min left", Role::caution, false, triangle, "10 minutes of recording left", ""},
        {lasting(599), {}, "9 min left", Role::destructive, false, octagon, "9 minutes of recording left", ""},
        {lasting(0), {}, "Not enough space", Role::destructive, false, octagon, "Not enough space: free 1 GB more", ""},
        {neverFilling(),
         {},
         "Records without filling the drive",
         {},
         false,
         "",
         "Records without filling the drive",
         ""},
        // An estimate wins over a missing drive; without one the drive is named.
        {lasting(7200), "Media SSD", "2 h left", {}, false, "", "2 hours of recording left", ""},
        {{},
         "Media SSD",
         "Drive missing",
         Role::destructive,
         false,
         "externaldrive.badge.xmark",
         "Drive missing. Reconnect Media SSD or choose another drive.",
         "Reconnect Media SSD or choose another drive."},
        {{}, {}, "Checking the drive\u2026", {}, true, "", "Checking the drive\u2026", ""},
    };
    for (const Row& row : table) {
        const auto h = RecordingDriveRules::headline(row.estimate, row.missing);
        EXPECT_EQ(h.text, row.text);
        EXPECT_EQ(h.role, row.role) << row.text;
        EXPECT_EQ(h.secondary, row.secondary) << row.text;
        EXPECT_EQ(h.symbol, row.symbol) << row.text;
        EXPECT_EQ(h.accessibleLabel, row.spoken);
        EXPECT_EQ(h.toolTip, row.tip);
        // Symbols are looked up by name, so a name without a glyph is caught here.
        if (!h.symbol.empty()) EXPECT_TRUE(SymbolIcon::glyph(h.symbol).has_value()) << h.symbol;
    }
}

TEST(RecordingDriveBox, AFullDriveClaimsNoTimeLeft) {
    // The recorder keeps its halt until its next segment, so the drive reads full while the
    // estimate may still count hours: the headline says what the status says.
    RecordingDriveRules::Inputs in;
    // 4 × 3600 + 26 × 60 is 15,960 seconds, far above any limit, so the headline can only change
    // because of the disk's warnings.
    in.estimate = lasting(4 * 3600 + 26 * 60);
    in.disk = readyDisk();
    in.driveName = in.disk.volumeName;
    EXPECT_EQ(RecordingDriveRules::derive(in).headline.text, "4 h 26 min left");
    // Slow writes come along to show that the lack of space decides both the status cell and the
    // headline.
    in.disk.warnings = {StorageWarning::belowMinimum, StorageWarning::slowWrites};
    const auto view = RecordingDriveRules::derive(in);
    EXPECT_EQ(view.stats[0].value, "Full: recording paused");
    EXPECT_EQ(view.headline.text, "Not enough space");
    EXPECT_EQ(view.headline.role, Role::destructive);
    EXPECT_EQ(view.headline.symbol, "exclamationmark.octagon.fill");
    // A missing drive is not a full one.
    in.disk.isAvailable = false;
    // The warnings are still set at this point. Only the availability has changed, and that alone
    // makes the headline return to the estimate.
    EXPECT_EQ(RecordingDriveRules::derive(in).headline.text, "4 h 26 min left");
}

// The most serious warning decides, not the first in the list: a missing drive beats a full one in
// either order, and too slow beats almost full. A drive marked unavailable reads as missing even
// with no warnings. Text, role and tint are checked together so that they cannot drift apart.
TEST(RecordingDriveBox, StatusAndTintFollowTheWorstWarning) {
    using W = StorageWarning;
    struct Row {
        bool available;
        std::vector<W> warnings;
        std::string text;
        std::optional<Role> role;
        QColor tint;
    };
    const std::vector<Row> table{
        {true, {}, "Ready", {}, Theme::program()},
        {true, {W::almostFull}, "Almost full", Role::caution, Theme::caution()},
        {true, {W::almostFull, W::slowWrites}, "Drive too slow", Role::caution, Theme::caution()},
        {true,
         {W::almostFull, W::slowWrites, W::cannotKeepUp},
         "Can't keep up",
         Role::destructive,
         Theme::destructive()},
        {true, {W::belowMinimum, W::unavailable}, "Drive missing", Role::destructive, Theme::destructive()},
        {true, {W::unavailable, W::belowMinimum}, "Drive missing", Role::destructive, Theme::destructive()},
        {true, {W::belowMinimum}, "Full: recording paused", Role::destructive, Theme::destructive()},
        {false, {}, "Drive missing", Role::destructive, Theme::destructive()},
        {false, {W::almostFull}, "Drive missing", Role::destructive, Theme::destructive()},
    };
    for (const Row& row : table) {
        // Each row starts from a fresh ready disk, so no warning carries over from the row before.
        DiskStatus disk = readyDisk();
        disk.isAvailable = row.available;
        disk.warnings = row.warnings;
        const auto status = RecordingDriveRules::status(disk);
        EXPECT_EQ(status.text, row.text);
        EXPECT_EQ(status.role, row.role) << row.text;
        EXPECT_EQ(RecordingDriveRules::diskColour(disk), row.tint) << row.text;
    }
}

TEST(RecordingDriveBox, StatCellsDescribeTheDrive) {
    DiskStatus disk = readyDisk();
    const CaptureFormat format = AppSettings::defaultCaptureConfiguration().format;
    // The folder is passed with a trailing slash on purpose: the cell must still find the name
    // Recordings and show the path without the slash.
    auto cells =
        RecordingDriveRules::statCells(disk, RecordingCodec::proRes422, format, "/media/show/Media SSD/Recordings/");
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].title, "Status");
    EXPECT_EQ(cells[0].value, "Ready");
    EXPECT_EQ(cells[0].detail, "1.20 TB free");
    EXPECT_EQ(cells[1].title, "Write rate");
    EXPECT_EQ(cells[1].detail, "Nominal 220 MB/s");
    EXPECT_FALSE(cells[1].role.has_value());
    EXPECT_TRUE(cells[1].valueLeaf);
    EXPECT_EQ(cells[2].value, "ProRes 422");
    // The expected figure comes from the same estimator as the cell, so this checks the step to an
    // hour and the wording, not the codec's rate itself.
    const int64_t perHour = estimatedBytesPerSecond(RecordingCodec::proRes422, format) * 3600;
    EXPECT_EQ(cells[2].detail, "About " + UIFormat::byteCount(perHour) + " per hour");
    // The path cell: the folder's name, the full path under it, both shortened in the middle.
    EXPECT_EQ(cells[3].value, "Recordings");
    EXPECT_EQ(cells[3].detail, "/media/show/Media SSD/Recordings");
    EXPECT_TRUE(cells[3].middleTruncate);
    EXPECT_FALSE(cells[0].middleTruncate || cells[1].middleTruncate || cells[2].middleTruncate);

    // A measured speed replaces the nominal one and is rounded to whole megabytes: 480,400,000
    // bytes per second reads 480 MB/s.
    disk.measuredWriteSpeed = 480'400'000;
    disk.warnings = {StorageWarning::slowWrites};
    cells = RecordingDriveRules::statCells(disk, RecordingCodec::proRes422, format, "/r");
    EXPECT_EQ(cells[1].detail, "Tested 480 MB/s");
    EXPECT_EQ(cells[1].role, Role::caution);
    // With both write warnings present the rate cell takes the more serious colour, and the status
    // cell names the same warning.
    disk.warnings = {StorageWarning::cannotKeepUp, StorageWarning::slowWrites};
    cells = RecordingDriveRules::statCells(disk, RecordingCodec::proRes422, format, "/r");
    EXPECT_EQ(cells[1].role, Role::destructive);
    EXPECT_EQ(cells[0].value, "Can't keep up");

    // The write warnings are left in place, so this also shows that a missing drive outranks them
    // in the status cell.
    disk.isAvailable = false;
    cells = RecordingDriveRules::statCells(disk, RecordingCodec::proRes422, format, "/r");
    EXPECT_EQ(cells[0].value, "Drive missing");
    EXPECT_EQ(cells[0].detail, "Check the drive or change it");
}

TEST(RecordingDriveBox, CautionNamesWhatTheNextRecordingDeletes) {
    // Only the reclaimable bytes set this apart from an estimate that deletes nothing, so they are
    // what brings up the caution in the idle rows.
    RecordingEstimate reclaiming = neverFilling();
    reclaiming.inputs.reclaimableBytes = 45'600'000'000;
    const std::string kept = " Only your most recent recording is kept. Move recordings elsewhere to keep them.";
    struct Row {
        std::optional<RecordingEstimate> estimate;
        // While recording, the line appears only if older recordings exist. When idle, the
        // reclaimable bytes decide: the last row warns even though the older flag is false, and
        // 45.6 GB is rounded to 46 GB.
        bool recording, older;
        std::optional<std::string> line;
    };
    const std::vector<Row> table{
        {reclaiming, true, false, std::nullopt},
        {reclaiming, true, true, "The next recording deletes older recordings in this folder."},
        {neverFilling(), false, true, std::nullopt},
        {std::nullopt, false, true, std::nullopt},
        {reclaiming, false, false, "Starting a recording deletes older recordings in this folder and frees 46 GB."},
    };
    for (const Row& row : table) {
        const auto caution = RecordingDriveRules::caution(row.estimate, row.recording, row.older);
        ASSERT_EQ(caution.has_value(), row.line.has_value()) << row.recording << row.older;
        // Rows that expect no caution end here, as there is nothing to dereference.
        if (!caution) continue;
        EXPECT_EQ(caution->line, *row.line);
        EXPECT_EQ(caution->full, *row.line + kept);
    }
}

// The fraction is the used part: 2 TB less 1.2 TB free leaves 0.8 of 2, or 0.4. A capacity of zero
// must give 0 instead of a division, and free space above the capacity, 9,000 of 1,000, must give
// 0 instead of a negative fraction.
TEST(RecordingDriveBox, GaugeNeverDividesByZero) {
    DiskStatus disk = readyDisk();
    auto gauge = RecordingDriveRules::gauge(disk);
    EXPECT_DOUBLE_EQ(gauge.fraction, 0.4);
    EXPECT_EQ(gauge.valueText, "1.20 TB free of 2.00 TB");
    EXPECT_EQ(gauge.accessibleLabel, "Recording drive Media SSD");
    EXPECT_EQ(gauge.accessibleValue, "1.20 TB free of 2.00 TB");
    for (auto [capacity, free] : {std::pair<int64_t, int64_t>{0, 0}, {0, 5'000}, {1'000, 9'000}}) {
        disk.capacityBytes = capacity;
        disk.freeBytes = free;
        EXPECT_EQ(RecordingDriveRules::gauge(disk).fraction, 0.0) << capacity << " " << free;
    }
    disk.isAvailable = false;
    gauge = RecordingDriveRules::gauge(disk);
    EXPECT_EQ(gauge.label, "Drive missing");
    EXPECT_EQ(gauge.valueText, "Not available");
    EXPECT_EQ(gauge.accessibleValue, "Drive missing");
}

// ---- The model's recording-setup queries.

TEST(RecordingSetupQueries, MissingDriveAndEstimateSource) {
    test::FakeAppState model;
    model->settings().recordingRootURL.set("/media/show/Media SSD/Show Recordings");
    // This is a working copy: a change to it reaches the queries only once it is set on the model
    // again, which is why each step below ends with a set.
    EngineStatus engine = model->engine();
    engine.disk.path = "";
    model->engine.set(engine);
    EXPECT_EQ(missingRecordingDrive(*model, model->settings()), std::nullopt);  // no folder known yet
    engine.disk.path = "/media/show/Media SSD/Show Recordings";
    engine.disk.isAvailable = false;
    engine.disk.volumeName = "Media SSD";
    model->engine.set(engine);
    EXPECT_EQ(missingRecordingDrive(*model, model->settings()), "Media SSD");
    // A dash stands for a volume name that is not known. It would be useless in a message, so the
    // recording folder's own name is given instead.
    engine.disk.volumeName = "\u2014";
    model->engine.set(engine);
    EXPECT_EQ(missingRecordingDrive(*model, model->settings()), "Show Recordings");
    engine.disk.isAvailable = true;
    model->engine.set(engine);
    EXPECT_EQ(missingRecordingDrive(*model, model->settings()), std::nullopt);

    // Idle with the drive listed: the estimate is worked out for it; unlisted: the engine's.
    model->recordingEstimate.set(lasting(100));
    RecordingDrive drive;
    drive.url = "/media/show/Media SSD";
    drive.name = "Media SSD";
    drive.freeBytes = 77'000'000'000;
    drive.capacityBytes = 100'000'000'000;
    // The drive is listed by its mount point and the recording folder lies beneath it, so the
    // match goes by path. The 77 GB can only come from this drive, as the published estimate has
    // 100 MB free.
    const auto listed = recordingSetupEstimate(*model, model->settings(), {drive}, std::nullopt);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->inputs.freeBytes, 77'000'000'000);
    EXPECT_EQ(recordingDriveName(*model, model->settings(), {drive}), "Media SSD");
    EXPECT_EQ(recordingSetupEstimate(*model, model->settings(), {}, std::nullopt), lasting(100));
    // Once a format is asked for explicitly, the published estimate no longer stands in, and
    // without a listed drive there is no answer.
    EXPECT_EQ(recordingSetupEstimate(*model, model->settings(), {}, AppSettings::defaultCaptureConfiguration().format),
              std::nullopt);
    // During a capture the engine is the authority: its estimate is used although the drive is
    // listed, and its codec takes the place of the one in the settings.
    engine.captureState = CaptureState::capturing();
    engine.codec = RecordingCodec::hevcIntra;
    model->engine.set(engine);
    EXPECT_EQ(recordingSetupEstimate(*model, model->settings(), {drive}, std::nullopt), lasting(100));
    EXPECT_EQ(recordingSetupCodec(*model, model->settings()), RecordingCodec::hevcIntra);
}

TEST(RecordingSetupQueries, TheSetupsEstimateCountsWhatTheEnginesDoes) {
    // The engine's estimate counts two inputs recorded on their own beside the main recording
    // and Program's measured weight: the estimate for a drive being considered counts them too,
    // so Select Input, the recording setup and the status bar agree, and the detail line names
    // the codec's own hour as the codec list does.
    test::FakeAppState model;
    AppSettings& settings = model->settings();
    settings.recordingRootURL.set("/media/show/Media SSD/Show Recordings");
    settings.codec.set(RecordingCodec::proRes422Proxy);
    settings.inputRecordingCodec.set(RecordingCodec::proRes422Proxy);
    settings.recordProgramOutput.set(true);
    const CaptureFormat format = settings.mockFormat();
    const double main = double(estimatedBytesPerSecond(RecordingCodec::proRes422Proxy, format));
    RecordingEstimate published;
    published.inputs.freeBytes = 77'000'000'000;
    published.inputs.minimumFreeBytes = 10'000'000'000;
    // The total already includes the separate inputs: one share for the main recording and two for
    // the inputs. Program's rate is kept in its own field and is not part of the three.
    published.inputs.bytesPerSecond = 3 * main;
    published.inputs.separateInputsBytesPerSecond = 2 * main;
    published.inputs.programBytesPerSecond = 0.5 * main;
    published.inputs.bufferSeconds = settings.bufferDurationSeconds();
    published.inputs.recordsProgram = true;
    model->recordingEstimate.set(published);

    RecordingDrive drive;
    drive.url = "/media/show/Media SSD";
    drive.name = "Media SSD";
    drive.freeBytes = 77'000'000'000;
    drive.capacityBytes = 100'000'000'000;
    const auto considered = recordingSetupEstimate(*model, settings, {drive}, std::nullopt);
    ASSERT_TRUE(considered);
    EXPECT_DOUBLE_EQ(considered->inputs.bytesPerSecond, 3 * main);
    EXPECT_DOUBLE_EQ(considered->inputs.separateInputsBytesPerSecond, 2 * main);
    EXPECT_DOUBLE_EQ(considered->inputs.programBytesPerSecond, 0.5 * main);
    // Both estimates must have an end before they are dereferenced; one that never fills the drive
    // has no seconds left to compare.
    ASSERT_TRUE(considered->secondsLeft() && published.secondsLeft());
    EXPECT_NEAR(*considered->secondsLeft(), *published.secondsLeft(), 1);

    // The codec's hour is taken from the main recording's rate alone. Using the total of three
    // shares would count the inputs twice, as the sentence lists them separately.
    const std::string codecHour = UIFormat::byteCount(int64_t(main * 3600));
    const std::string detail = RecordingEstimateText::detail(estimateDetailParts(*considered, "Media SSD", settings.codec()));
    EXPECT_NE(detail.find("ProRes 422 Proxy uses about " + codecHour + " per hour, the inputs recorded on their own another " +
                          UIFormat::byteCount(int64_t(2 * main * 3600)) + " per hour, and Program.mov another " +
                          UIFormat::byteCount(int64_t(0.5 * main * 3600)) + " per hour"),
              std::string::npos)
        << detail;

    // Another codec: its own rate, the inputs as before, Program not yet measured for it.
    const RecordingEstimate other = recordingEstimateOnDrive(*model, settings, RecordingCodec::proRes422HQ, drive, std::nullopt);
    const double hq = double(estimatedBytesPerSecond(RecordingCodec::proRes422HQ, format));
    // Only the main recording changes codec. The two inputs follow their own codec setting, so
    // they still add two proxy shares.
    EXPECT_DOUBLE_EQ(other.inputs.bytesPerSecond, hq + 2 * main);
    // The measured weight belongs to the proxy codec, so it is dropped, not scaled, for a codec
    // that has no measurement.
    EXPECT_EQ(other.inputs.programBytesPerSecond, 0);
}

}  // namespace
}  // namespace velmorant
