#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QThread>

#include "ViewTestSupport.h"
#include "app/RecordingSetupQueries.h"
#include "format/ByteCount.h"
#include "support/TestSupport.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/recordings/DriveListLoader.h"
#include "ui/recordings/RecordingCautionText.h"
#include "ui/recordings/RecordingDriveBox.h"
#include "ui/recordings/RecordingDriveMenu.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

using Role = Theme::Role;

/// An estimate whose drive lasts exactly `seconds` (Program recorded, no buffer to grow).
RecordingEstimate lasting(double seconds) {
    RecordingEstimate estimate;
    estimate.inputs.bytesPerSecond = 1'000'000;
    estimate.inputs.freeBytes = int64_t(seconds * 1'000'000);
    estimate.inputs.recordsProgram = true;
    return estimate;
}

/// An estimate whose buffer fits on the drive: it never fills.
RecordingEstimate neverFilling() {
    RecordingEstimate estimate;
    estimate.inputs.bytesPerSecond = 1'000'000;
    estimate.inputs.bufferSeconds = 10;
    estimate.inputs.freeBytes = 500'000'000'000;
    return estimate;
}

DiskStatus readyDisk() {
    DiskStatus disk;
    disk.volumeName = "Media SSD";
    disk.path = "/media/show/Media SSD/Recordings";
    disk.capacityBytes = 2'000'000'000'000;
    disk.freeBytes = 1'200'000'000'000;
    disk.isAvailable = true;
    disk.nominalBytesPerSecond = 220'000'000;
    return disk;
}

TEST(RecordingDriveBox, HeadlineFollowsTheTimeLeft) {
    struct Row {
        std::optional<RecordingEstimate> estimate;
        std::optional<std::string> missing;
        std::string text;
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
        const auto h = RecordingDriveBox::headline(row.estimate, row.missing);
        EXPECT_EQ(h.text, row.text);
        EXPECT_EQ(h.role, row.role) << row.text;
        EXPECT_EQ(h.secondary, row.secondary) << row.text;
        EXPECT_EQ(h.symbol, row.symbol) << row.text;
        EXPECT_EQ(h.accessibleLabel, row.spoken);
        EXPECT_EQ(h.toolTip, row.tip);
        if (!h.symbol.empty()) EXPECT_TRUE(SymbolIcon::glyph(h.symbol).has_value()) << h.symbol;
    }
}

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
        DiskStatus disk = readyDisk();
        disk.isAvailable = row.available;
        disk.warnings = row.warnings;
        const auto status = RecordingDriveBox::status(disk);
        EXPECT_EQ(status.text, row.text);
        EXPECT_EQ(status.role, row.role) << row.text;
        EXPECT_EQ(RecordingDriveBox::diskColour(disk), row.tint) << row.text;
    }
}

TEST(RecordingDriveBox, StatCellsDescribeTheDrive) {
    DiskStatus disk = readyDisk();
    const CaptureFormat format = AppSettings::defaultCaptureConfiguration().format;
    auto cells =
        RecordingDriveBox::statCells(disk, RecordingCodec::proRes422, format, "/media/show/Media SSD/Recordings/");
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].title, "Status");
    EXPECT_EQ(cells[0].value, "Ready");
    EXPECT_EQ(cells[0].detail, "1.20 TB free");
    EXPECT_EQ(cells[1].title, "Write rate");
    EXPECT_EQ(cells[1].detail, "Nominal 220 MB/s");
    EXPECT_FALSE(cells[1].role.has_value());
    EXPECT_TRUE(cells[1].valueLeaf);
    EXPECT_EQ(cells[2].value, "ProRes 422");
    const int64_t perHour = estimatedBytesPerSecond(RecordingCodec::proRes422, format) * 3600;
    EXPECT_EQ(cells[2].detail, "About " + UIFormat::byteCount(perHour) + " per hour");
    // The path cell: the folder's name, the full path under it, both shortened in the middle.
    EXPECT_EQ(cells[3].value, "Recordings");
    EXPECT_EQ(cells[3].detail, "/media/show/Media SSD/Recordings");
    EXPECT_TRUE(cells[3].middleTruncate);
    EXPECT_FALSE(cells[0].middleTruncate || cells[1].middleTruncate || cells[2].middleTruncate);

    disk.measuredWriteSpeed = 480'400'000;
    disk.warnings = {StorageWarning::slowWrites};
    cells = RecordingDriveBox::statCells(disk, RecordingCodec::proRes422, format, "/r");
    EXPECT_EQ(cells[1].detail, "Tested 480 MB/s");
    EXPECT_EQ(cells[1].role, Role::caution);
    disk.warnings = {StorageWarning::cannotKeepUp, StorageWarning::slowWrites};
    cells = RecordingDriveBox::statCells(disk, RecordingCodec::proRes422, format, "/r");
    EXPECT_EQ(cells[1].role, Role::destructive);
    EXPECT_EQ(cells[0].value, "Can't keep up");

    disk.isAvailable = false;
    cells = RecordingDriveBox::statCells(disk, RecordingCodec::proRes422, format, "/r");
    EXPECT_EQ(cells[0].value, "Drive missing");
    EXPECT_EQ(cells[0].detail, "Check the drive or change it");
}

TEST(RecordingDriveBox, CautionNamesWhatTheNextRecordingDeletes) {
    RecordingEstimate reclaiming = neverFilling();
    reclaiming.inputs.reclaimableBytes = 45'600'000'000;
    const std::string kept = " Only your most recent recording is kept. Move recordings elsewhere to keep them.";
    struct Row {
        std::optional<RecordingEstimate> estimate;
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
        const auto caution = RecordingDriveBox::caution(row.estimate, row.recording, row.older);
        ASSERT_EQ(caution.has_value(), row.line.has_value()) << row.recording << row.older;
        if (!caution) continue;
        EXPECT_EQ(caution->line, *row.line);
        EXPECT_EQ(caution->full, *row.line + kept);
    }
}

TEST(RecordingDriveBox, GaugeNeverDividesByZero) {
    DiskStatus disk = readyDisk();
    auto gauge = RecordingDriveBox::gauge(disk);
    EXPECT_DOUBLE_EQ(gauge.fraction, 0.4);
    EXPECT_EQ(gauge.valueText, "1.20 TB free of 2.00 TB");
    EXPECT_EQ(gauge.accessibleLabel, "Recording drive Media SSD");
    EXPECT_EQ(gauge.accessibleValue, "1.20 TB free of 2.00 TB");
    for (auto [capacity, free] : {std::pair<int64_t, int64_t>{0, 0}, {0, 5'000}, {1'000, 9'000}}) {
        disk.capacityBytes = capacity;
        disk.freeBytes = free;
        EXPECT_EQ(RecordingDriveBox::gauge(disk).fraction, 0.0) << capacity << " " << free;
    }
    disk.isAvailable = false;
    gauge = RecordingDriveBox::gauge(disk);
    EXPECT_EQ(gauge.label, "Drive missing");
    EXPECT_EQ(gauge.valueText, "Not available");
    EXPECT_EQ(gauge.accessibleValue, "Drive missing");
}

// ---- The model's recording-setup queries.

TEST(RecordingSetupQueries, MissingDriveAndEstimateSource) {
    test::FakeAppState model;
    model->settings().recordingRootURL.set("/media/show/Media SSD/Show Recordings");
    EngineStatus engine = model->engine();
    engine.disk.path = "";
    model->engine.set(engine);
    EXPECT_EQ(missingRecordingDrive(*model), std::nullopt);  // no folder known yet
    engine.disk.path = "/media/show/Media SSD/Show Recordings";
    engine.disk.isAvailable = false;
    engine.disk.volumeName = "Media SSD";
    model->engine.set(engine);
    EXPECT_EQ(missingRecordingDrive(*model), "Media SSD");
    engine.disk.volumeName = "\u2014";
    model->engine.set(engine);
    EXPECT_EQ(missingRecordingDrive(*model), "Show Recordings");
    engine.disk.isAvailable = true;
    model->engine.set(engine);
    EXPECT_EQ(missingRecordingDrive(*model), std::nullopt);

    // Idle with the drive listed: the estimate is worked out for it; unlisted: the engine's.
    model->recordingEstimate.set(lasting(100));
    RecordingDrive drive;
    drive.url = "/media/show/Media SSD";
    drive.name = "Media SSD";
    drive.freeBytes = 77'000'000'000;
    drive.capacityBytes = 100'000'000'000;
    const auto listed = recordingSetupEstimate(*model, {drive}, std::nullopt);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->inputs.freeBytes, 77'000'000'000);
    EXPECT_EQ(recordingDriveName(*model, {drive}), "Media SSD");
    EXPECT_EQ(recordingSetupEstimate(*model, {}, std::nullopt), lasting(100));
    EXPECT_EQ(recordingSetupEstimate(*model, {}, AppSettings::defaultCaptureConfiguration().format), std::nullopt);
    engine.captureState = CaptureState::capturing();
    engine.codec = RecordingCodec::hevcIntra;
    model->engine.set(engine);
    EXPECT_EQ(recordingSetupEstimate(*model, {drive}, std::nullopt), lasting(100));
    EXPECT_EQ(recordingSetupCodec(*model), RecordingCodec::hevcIntra);
}

// ---- The widget.

struct BoxFixture : testing::Test {
    test::FakeAppState model;
    std::vector<RecordingDrive> listed;

    DriveListLoader::Environment drives() {
        DriveListLoader::Environment environment;
        // A copy: a load may still run on its worker after the test has ended.
        environment.lister = [list = listed] { return list; };
        environment.mountInfoPath.clear();
        return environment;
    }
    void setDisk(const DiskStatus& disk) {
        EngineStatus engine = model->engine();
        engine.disk = disk;
        model->engine.set(engine);
    }
};

TEST_F(BoxFixture, GridPlacesTheCellsInRowsOfTheColumns) {
    setDisk(readyDisk());
    RecordingDriveBox box(*model, 4, true, nullptr, drives());
    box.resize(640, 400);
    box.show();
    struct Row {
        int columns;
        std::vector<int> rowOfCell;
    };
    for (const Row& row :
         std::vector<Row>{{1, {0, 1, 2, 3}}, {2, {0, 0, 1, 1}}, {3, {0, 0, 0, 1}}, {4, {0, 0, 0, 0}}}) {
        box.setColumns(row.columns);
        box.resize(640, box.sizeHint().height());
        QApplication::processEvents();
        std::vector<int> ys;
        for (int i = 0; i < 4; ++i) ys.push_back(box.cell(i)->y());
        for (int i = 1; i < 4; ++i) {
            const bool sameRow = row.rowOfCell[size_t(i)] == row.rowOfCell[size_t(i - 1)];
            EXPECT_EQ(ys[size_t(i)] == ys[size_t(i - 1)], sameRow) << row.columns << " cell " << i;
            if (!sameRow) EXPECT_GT(ys[size_t(i)], ys[size_t(i - 1)]);
        }
    }
    box.setColumns(0);  // held at one column
    EXPECT_EQ(box.columns(), 1);
}

TEST_F(BoxFixture, ShowsTheDriveAndLabelsEachCell) {
    DiskStatus disk = readyDisk();
    disk.warnings = {StorageWarning::almostFull};
    setDisk(disk);
    model->settings().recordingRootURL.set("/media/show/Media SSD/A very long folder name that cannot fit in a cell");
    RecordingDriveBox box(*model, 2, true, nullptr, drives());
    EXPECT_EQ(box.title(), "Recording Drive");
    box.resize(360, box.sizeHint().height());
    box.show();
    QApplication::processEvents();

    EXPECT_EQ(box.cell(0)->accessibleName(), "Status: Almost full, 1.20 TB free");
    disk.warnings.clear();
    setDisk(disk);
    EXPECT_EQ(box.cell(0)->accessibleName(), "Status: Ready, 1.20 TB free");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box.cell(0))->text(QAccessible::Name),
              "Status: Ready, 1.20 TB free");
    EXPECT_EQ(box.cell(1)->accessibleName(), "Write rate: 0 MB/s, Nominal 220 MB/s");
    // The long path keeps its start and its end.
    const QString shown = box.cell(3)->detailLabel()->shownText();
    EXPECT_TRUE(shown.startsWith("/media")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("cell")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();

    // The gauge is drawn in the disk colour over its used part, and nothing past it.
    const QImage picture = box.capacityGauge()->grab().toImage();
    const QRect bar = box.capacityGauge()->barRect();
    const int y = bar.center().y();
    EXPECT_TRUE(test::near(picture.pixelColor(int(bar.width() * 0.2), y), Theme::program()));
    EXPECT_FALSE(test::near(picture.pixelColor(int(bar.width() * 0.8), y), Theme::program()));
    disk.warnings = {StorageWarning::slowWrites};
    setDisk(disk);
    const QImage slow = box.capacityGauge()->grab().toImage();
    EXPECT_TRUE(test::near(slow.pixelColor(int(bar.width() * 0.2), y), Theme::caution()));

    // A missing drive: the headline, detail line and gauge say so; the menu stays offered.
    disk.isAvailable = false;
    setDisk(disk);
    EXPECT_EQ(box.headlineLabel()->text(), "Drive missing");
    EXPECT_EQ(box.headlineLabel()->toolTip(), "Reconnect Media SSD or choose another drive.");
    EXPECT_EQ(box.detailLabel()->text(), "Reconnect Media SSD or choose another drive.");
    EXPECT_EQ(box.capacityGauge()->gauge().valueText, "Not available");
    EXPECT_TRUE(box.driveMenu()->isEnabled());
}

TEST_F(BoxFixture, TheDiagnosticsTickRepaintsOnlyTheWriteRate) {
    setDisk(readyDisk());
    RecordingDriveBox box(*model, 4, true, nullptr, drives());
    box.resize(640, box.sizeHint().height());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QApplication::processEvents();
    ElidingLabel* rate = box.cell(1)->valueLabel();
    const int boxPaints = box.paints(), headlinePaints = box.cell(0)->valueLabel()->paints(),
              ratePaints = rate->paints();
    for (int tick = 0; tick < 100; ++tick) {
        DiagnosticsSnapshot figures = model->diagnostics();
        figures.diskWriteBytesPerSecond = 100'000'000.0 + tick * 1'000'000.0;
        figures.cpuUsage = tick;
        model->diagnostics.set(figures);
        QApplication::processEvents();
    }
    EXPECT_EQ(box.paints(), boxPaints);
    EXPECT_EQ(box.cell(0)->valueLabel()->paints(), headlinePaints);
    EXPECT_GT(rate->paints(), ratePaints);
    EXPECT_EQ(rate->text(), "199 MB/s");
    EXPECT_EQ(box.cell(1)->accessibleName(), "Write rate: 199 MB/s, Nominal 220 MB/s");
}

TEST_F(BoxFixture, DrivesAreListedOffTheMainThreadAndChooseTheEstimate) {
    model->settings().recordingRootURL.set(std::filesystem::path("/media/show/Media SSD") /
                                           AppSettings::defaultRecordingRoot().filename());
    RecordingDrive drive;
    drive.url = "/media/show/Media SSD";
    drive.name = "Media SSD";
    drive.freeBytes = 300'000'000'000;
    drive.capacityBytes = 1'000'000'000'000;
    listed = {drive};
    std::mutex mutex;
    std::vector<bool> onMain;
    DriveListLoader::Environment environment = drives();
    environment.lister = [&] {
        std::lock_guard lock(mutex);
        onMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        return listed;
    };
    RecordingDriveBox box(*model, 4, true, nullptr, environment);
    EXPECT_TRUE(box.drives().empty());  // nothing listed before it is shown
    box.show();
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return !box.drives().empty();
    }));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(onMain.size(), 1u);
        EXPECT_FALSE(onMain.front());
    }
    // The estimate is the listed drive's, so its free space shows in the detail line.
    EXPECT_TRUE(box.detailLabel()->text().startsWith("Media SSD \u00b7 300 GB free"))
        << box.detailLabel()->text().toStdString();
    ASSERT_EQ(box.driveMenu()->driveMenu()->actions().size(), 3);  // drive, divider, Other Folder…
    EXPECT_TRUE(box.driveMenu()->driveMenu()->actions()[0]->isChecked());
    EXPECT_EQ(box.driveMenu()->driveMenu()->actions()[2]->text(), "Other Folder\u2026");
}

TEST(RecordingDriveMenu, ChoosingADriveOrAFolderMovesTheRecordingFolder) {
    test::FakeAppState model;
    std::vector<std::filesystem::path> askedFrom;
    std::optional<std::filesystem::path> answer;
    RecordingDriveMenu menu(model->settings(), "Change Drive\u2026", nullptr, [&](const std::filesystem::path& from) {
        askedFrom.push_back(from);
        return answer;
    });
    RecordingDrive boot, media;
    boot.url = "/";
    boot.name = "System";
    boot.isBoot = boot.isInternal = true;
    boot.freeBytes = 120'000'000'000;
    media.url = "/media/show/Media SSD";
    media.name = "Media SSD";
    media.freeBytes = 1'500'000'000;
    const std::filesystem::path standard = AppSettings::defaultRecordingRoot();
    // A folder of its own on the drive: no drive is ticked.
    const std::filesystem::path show = "/media/show/Media SSD/Show";
    menu.setDrives({boot, media}, show, false);
    for (QAction* item : menu.driveMenu()->actions()) EXPECT_FALSE(item->isChecked());
    // The drive's default folder, written with a dot: that drive is ticked.
    const std::filesystem::path root = std::filesystem::path("/media/show/Media SSD/.") / standard.filename();
    menu.setDrives({boot, media}, root, false);
    const QList<QAction*> items = menu.driveMenu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "System \u2014 120 GB free");
    EXPECT_EQ(items[1]->text(), "Media SSD \u2014 1.5 GB free");
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_TRUE(items[2]->isSeparator());

    // Unticking the drive in use changes nothing.
    model->settings().recordingRootURL.set("/srv/elsewhere");
    items[1]->trigger();
    EXPECT_EQ(model->settings().recordingRootURL(), "/srv/elsewhere");
    EXPECT_TRUE(items[1]->isChecked());
    items[0]->trigger();
    EXPECT_EQ(model->settings().recordingRootURL(), standard);
    menu.setDrives({boot, media}, standard, false);
    const QList<QAction*> again = menu.driveMenu()->actions();
    EXPECT_TRUE(again[0]->isChecked());
    again[1]->trigger();
    EXPECT_EQ(model->settings().recordingRootURL(), std::filesystem::path("/media/show/Media SSD") / standard.filename());
    menu.setDrives({boot, media}, root, false);
    // Other Folder…: cancelled keeps the folder; chosen sets it.
    const std::filesystem::path kept = model->settings().recordingRootURL();
    menu.driveMenu()->actions()[3]->trigger();
    EXPECT_EQ(model->settings().recordingRootURL(), kept);
    answer = "/srv/recordings";
    menu.driveMenu()->actions()[3]->trigger();
    EXPECT_EQ(model->settings().recordingRootURL(), "/srv/recordings");
    EXPECT_EQ(askedFrom, (std::vector<std::filesystem::path>{root, root}));

    EXPECT_TRUE(menu.isEnabled());
    menu.setDrives({boot, media}, root, true);
    EXPECT_FALSE(menu.isEnabled());
    EXPECT_EQ(menu.toolTip(), "Stop recording to change where and how Velmorant Vazaro records.");
}

TEST(DriveListLoader, AppliesOnlyALoadNewerThanTheLastApplied) {
    std::vector<std::function<void()>> background, main;
    std::vector<std::vector<RecordingDrive>> answers;
    int listing = 0;
    DriveListLoader::Environment environment;
    environment.mountInfoPath.clear();
    environment.runInBackground = [&](std::function<void()> work) { background.push_back(std::move(work)); };
    environment.postToMain = [&](std::function<void()> work) { main.push_back(std::move(work)); };
    environment.lister = [&] {
        RecordingDrive drive;
        drive.name = "load " + std::to_string(++listing);
        return std::vector<RecordingDrive>{drive};
    };
    std::vector<std::string> applied;
    {
        DriveListLoader loader([&](std::vector<RecordingDrive> list) { applied.push_back(list.front().name); },
                               environment);
        loader.start();
        loader.load();
        ASSERT_EQ(background.size(), 2u);
        // The second load finishes first; the first one's late answer is dropped.
        background[1]();
        background[0]();
        for (auto& work : main) work();
        EXPECT_EQ(applied, std::vector<std::string>{"load 1"});  // the lister ran second-first
        main.clear();
        loader.load();
        background[2]();
        for (auto& work : main) work();
        EXPECT_EQ(applied, (std::vector<std::string>{"load 1", "load 3"}));
        main.clear();
        loader.load();
        background[3]();
    }
    // The loader is gone: its answer is not delivered.
    for (auto& work : main) work();
    EXPECT_EQ(applied.size(), 2u);
}

TEST(DriveListLoader, WatchesTheMountTableAndListsOnceAtStart) {
    // The system's mount table: the watch is in place and the start lists once.
    std::atomic<int> listings = 0;
    DriveListLoader::Environment environment;
    environment.lister = [&] {
        ++listings;
        return std::vector<RecordingDrive>{};
    };
    DriveListLoader loader([](std::vector<RecordingDrive>) {}, environment);
    loader.start();
    EXPECT_TRUE(loader.isWatchingMounts());
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return loader.applied() == 1;
    }));
    EXPECT_EQ(listings.load(), 1);
}

}  // namespace
}  // namespace velmorant
