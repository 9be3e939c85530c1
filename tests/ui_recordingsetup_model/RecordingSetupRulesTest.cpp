// Where a drive records to, and the recording setup section's rules: its buffer lengths, its
// Record-to items, its locks and footer lines while recording and its keep-whole-show question,
// without widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "SetupDrives.h"
#include "recording/RecordingDestination.h"
#include "recording/RecordingEstimate.h"
#include "settings/AppSettings.h"
#include "ui/recordingsetup/model/RecordingSetupRules.h"

namespace velmorant {
namespace {

using Section = RecordingSetupRules;
using Kind = Section::RootItem::Kind;
using test::bootDrive;
using test::mediaDrive;

const std::filesystem::path standard = "/home/show/Videos/Ombrel Recordings";

TEST(RecordingDestination, DefaultFolderOfADrive) {
    const std::vector<RecordingDrive> drives{bootDrive(), mediaDrive()};
    struct Row {
        std::filesystem::path url;
        bool isDefault;
    };
    const std::vector<Row> table{
        {standard, true},
        {"/home/show/Videos/./Ombrel Recordings", true},
        {"/home/show/Videos/a/../Ombrel Recordings/", true},
        // A folder of the same name at the start-up drive's root is not its default folder.
        {"/Ombrel Recordings", false},
        {"/home/show/Videos", false},
        {"/media/show/Media SSD/Ombrel Recordings", true},
        {"/media/show/Media SSD/./Ombrel Recordings", true},
        {"/media/show/Media SSD/x/../Ombrel Recordings", true},
        {"/media/show/Media SSD/Show", false},
        // Below a drive folder that no listed drive holds.
        {"/media/show/Gone/Ombrel Recordings", false},
    };
    for (const Row& row : table)
        EXPECT_EQ(RecordingDestination::isDefaultFolder(row.url, drives, standard), row.isDefault) << row.url;
    EXPECT_FALSE(RecordingDestination::isDefaultFolder(standard, {}, standard));
}

TEST(RecordingSetupRules, BufferItemsKeepTheOneInUse) {
    // A 30 s delay: the buffer must be at least 150 s; the 1 min in use stays choosable.
    const double minimum = Section::minimumBuffer(30, 30);
    EXPECT_EQ(minimum, 150);
    std::vector<Section::BufferItem> expected{
        {"15 s", 15, false}, {"30 s", 30, false}, {"1 min", 60, true},   {"2 min", 120, false},
        {"5 min", 300, true}, {"10 min", 600, true}, {"30 min", 1800, true}, {"1 h", 3600, true},
    };
    EXPECT_EQ(Section::bufferItems(60, minimum), expected);

    // A length none of the offered ones: an extra item at the end.
    const auto custom = Section::bufferItems(2700, minimum);
    ASSERT_EQ(custom.size(), 9u);
    EXPECT_EQ(custom.back(), (Section::BufferItem{"Custom (45 min)", 2700, true}));
    // Before the delay was sampled the set one counts, rounded up; nonsense counts as none.
    EXPECT_EQ(Section::minimumBuffer(std::nullopt, 29.2), 150);
    EXPECT_EQ(Section::minimumBuffer(std::nullopt, std::nan("")), 120);
}

Section::Inputs idleInputs() {
    Section::Inputs in;
    in.drives = {bootDrive(), mediaDrive()};
    in.standardRoot = standard;
    in.recordingRoot = standard;
    in.format = AppSettings::defaultCaptureConfiguration().format;
    in.footageDelay = 30;
    in.buffer = 1800;
    return in;
}

TEST(RecordingSetupRules, RecordToItems) {
    // The default folder of a listed drive: that drive is chosen, no folder item.
    Section::Inputs in = idleInputs();
    in.recordingRoot = "/media/show/Media SSD/./Ombrel Recordings";
    auto view = Section::derive(in);
    std::vector<Kind> kinds;
    for (const auto& item : view.rootItems) kinds.push_back(item.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::drive, Kind::drive, Kind::divider, Kind::other}));
    EXPECT_EQ(view.rootItems[0].text, "System \u2014 120 GB free");
    EXPECT_EQ(view.rootItems[0].symbol, "internaldrive");
    EXPECT_EQ(view.rootItems[1].symbol, "externaldrive");
    EXPECT_EQ(view.rootSelection, 1);
    EXPECT_EQ(view.rootItems[3].text, "Other Folder\u2026");

    // Any other folder: one item with its name, chosen.
    in.recordingRoot = "/media/show/Media SSD/Show";
    view = Section::derive(in);
    ASSERT_EQ(view.rootItems.size(), 5u);
    EXPECT_EQ(view.rootItems[2], (Section::RootItem{Kind::custom, "Show", "folder", {}}));
    EXPECT_EQ(view.rootSelection, 2);
    // Its drive reported missing.
    in.recordingRoot = "/media/show/Studio SSD/Show";
    in.missingDrive = "Studio SSD";
    view = Section::derive(in);
    EXPECT_EQ(view.rootItems[2], (Section::RootItem{Kind::custom, "Show \u2014 Studio SSD missing",
                                                     "externaldrive.badge.xmark", {}}));

    // Nothing listed yet: the engine's drive, else the folder's name.
    in.drives.clear();
    in.missingDrive.reset();
    in.diskAvailable = true;
    in.diskVolumeName = "Studio SSD";
    in.diskFreeBytes = 812'000'000'000;
    view = Section::derive(in);
    ASSERT_EQ(view.rootItems.size(), 3u);
    EXPECT_EQ(view.rootItems[0], (Section::RootItem{Kind::custom, "Studio SSD \u2014 812 GB free", "internaldrive", {}}));
    EXPECT_EQ(view.rootSelection, 0);
    in.diskVolumeName = "\u2014";
    EXPECT_EQ(Section::derive(in).rootItems[0].text, "Show");
}

TEST(RecordingSetupRules, LockedWhileRecordingAndTheFooterLines) {
    Section::Inputs in = idleInputs();
    RecordingEstimate estimate;
    estimate.inputs.reclaimableBytes = 24'000'000'000;
    in.estimate = estimate;
    auto view = Section::derive(in);
    EXPECT_TRUE(view.controlsEnabled);
    EXPECT_EQ(view.rootTip, "Record to. The drive or folder Velmorant Vazaro records into.");
    EXPECT_TRUE(view.stopLine.isEmpty());
    EXPECT_EQ(view.caution, "Starting a recording deletes older recordings in this folder and frees 24 GB. Only your "
                            "most recent recording is kept. Move recordings elsewhere to keep them.");
    EXPECT_TRUE(view.sizes.startsWith("Sizes at 1080p"));
    EXPECT_TRUE(view.sizes.endsWith(". Estimated at the codec's full rate; slides and simple pictures use less, so "
                                    "you'll usually get more."));
    EXPECT_EQ(view.wholeShowTip, "Keep the whole show. Keeps every minute of this recording for replay, edits and "
                                 "clips instead of only the last 30 min.");

    in.estimate->inputs.reclaimableBytes = 0;
    EXPECT_TRUE(Section::derive(in).caution.isEmpty());

    in.recording = true;
    in.estimate->inputs.reclaimableBytes = 24'000'000'000;
    in.keepWholeShow = true;
    view = Section::derive(in);
    EXPECT_FALSE(view.controlsEnabled);
    for (const QString& tip : {view.rootTip, view.codecTip, view.bufferTip, view.programTip})
        EXPECT_EQ(tip, "Stop recording to change where and how Velmorant Vazaro records.");
    EXPECT_EQ(view.stopLine, "Stop recording to change where and how Velmorant Vazaro records.");
    EXPECT_TRUE(view.caution.isEmpty());
    EXPECT_TRUE(view.wholeShowTip.startsWith("Keep the whole show. Nothing is deleted while the drive has room"));
}

TEST(RecordingSetupRules, WholeShowQuestionTexts) {
    EXPECT_EQ(Section::wholeShowOffTitle(42 * 60), "Delete the first 42 min of this recording?");
    EXPECT_EQ(Section::wholeShowOffButton(42 * 60), "Delete 42 min");
    EXPECT_EQ(Section::wholeShowOffMessage(1800), "Keep the whole show is being turned off. Everything older than the "
                                                  "last 30 min is deleted from the drive now and cannot be brought back.");
}

}  // namespace
}  // namespace velmorant
