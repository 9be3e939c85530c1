/*
 * Runs the recording drive box and its drive menu as real widgets over a fake app state. The box
 * tests write a disk status, settings or diagnostics into the model and then read back cell names,
 * label texts, paint counts and gauge pixels. The drive list comes from a lister the tests supply;
 * the box calls it on another thread once it is shown, so a test has to wait for the result. The
 * menu tests skip the loader: they hand drives to setDrives, trigger its actions and read the
 * recording folder back from the settings.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QThread>

#include "ViewTestSupport.h"
#include "ui_recordings_model/DriveSamples.h"
#include "support/TestSupport.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/recordings/model/DriveListLoader.h"
#include "ui/recordings/RecordingCautionText.h"
#include "ui/recordings/RecordingDriveBox.h"
#include "ui/recordings/RecordingDriveMenu.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Theme.h"
#include "support/PaintsSettle.h"

namespace velmorant {
namespace {

// ---- The widget.

struct BoxFixture : testing::Test {
    test::FakeAppState model;
    std::vector<RecordingDrive> listed;

    // The list is copied at the time of this call, so a test has to fill listed before it asks for
    // the environment.
    DriveListLoader::Environment drives() {
        DriveListLoader::Environment environment;
        // A copy: a load may still run on its worker after the test has ended.
        environment.lister = [list = listed] { return list; };
        environment.mountInfoPath.clear();
        return environment;
    }
    // Reads the whole engine status, replaces the disk and sets it back, so the other engine
    // fields keep their values.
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
    // rowOfCell gives the expected row of each of the four cells: with three columns the fourth
    // cell wraps, hence 0, 0, 0, 1.
    for (const Row& row :
         std::vector<Row>{{1, {0, 1, 2, 3}}, {2, {0, 0, 1, 1}}, {3, {0, 0, 0, 1}}, {4, {0, 0, 0, 0}}}) {
        box.setColumns(row.columns);
        // Fewer columns need more rows, so the height is asked for again after each change. The
        // events let the layout move the cells before their positions are read.
        box.resize(640, box.sizeHint().height());
        QApplication::processEvents();
        std::vector<int> ys;
        for (int i = 0; i < 4; ++i) ys.push_back(box.cell(i)->y());
        for (int i = 1; i < 4; ++i) {
            // Only neighbours are compared: equal y within a row, a larger y in the next. No pixel
            // position is fixed, so fonts and styles do not matter.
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
    // Long enough that it cannot fit a cell of a box 360 wide, which forces the shortening checked
    // further down.
    model->settings().recordingRootURL.set("/media/show/Media SSD/A very long folder name that cannot fit in a cell");
    RecordingDriveBox box(*model, 2, true, nullptr, drives());
    EXPECT_EQ(box.title(), "Recording Drive");
    box.resize(360, box.sizeHint().height());
    box.show();
    QApplication::processEvents();

    EXPECT_EQ(box.cell(0)->accessibleName(), "Status: Almost full, 1.20 TB free");
    disk.warnings.clear();
    // No events are processed between this and the check, so the cell's accessible name has to
    // follow the model at once and not wait for a repaint.
    setDisk(disk);
    EXPECT_EQ(box.cell(0)->accessibleName(), "Status: Ready, 1.20 TB free");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box.cell(0))->text(QAccessible::Name),
              "Status: Ready, 1.20 TB free");
    EXPECT_EQ(box.cell(1)->accessibleName(), "Write rate: 0 MB/s, Nominal 220 MB/s");
    // Each cell is one element: its title, figure and detail are not read again one by one.
    for (int i = 0; i < 4; ++i) {
        QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(box.cell(i));
        ASSERT_NE(cell, nullptr);
        // Without a child the loop below would check nothing and still pass.
        ASSERT_GT(cell->childCount(), 0);
        for (int c = 0; c < cell->childCount(); ++c)
            EXPECT_TRUE(cell->child(c)->state().invisible) << "cell " << i << " child " << c;
    }
    // The long path keeps its start and its end.
    const QString shown = box.cell(3)->detailLabel()->shownText();
    EXPECT_TRUE(shown.startsWith("/media")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("cell")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();

    // The gauge is drawn in the disk colour over its used part, and nothing past it.
    const QImage picture = box.capacityGauge()->grab().toImage();
    // The bar is sampled at 20 % and 80 % of its width, so the used part of the sample disk has to
    // end between the two. Changing that sample's sizes can break these checks.
    const QRect bar = box.capacityGauge()->barRect();
    const int y = bar.center().y();
    EXPECT_TRUE(test::near(picture.pixelColor(int(bar.width() * 0.2), y), Theme::program()));
    EXPECT_FALSE(test::near(picture.pixelColor(int(bar.width() * 0.8), y), Theme::program()));
    // The same point of the bar is sampled again: a warning changes the colour of the used part,
    // not its length.
    disk.warnings = {StorageWarning::slowWrites};
    setDisk(disk);
    const QImage slow = box.capacityGauge()->grab().toImage();
    EXPECT_TRUE(test::near(slow.pixelColor(int(bar.width() * 0.2), y), Theme::caution()));

    // A missing drive: the headline, detail line and gauge say so; the menu stays offered.
    disk.isAvailable = false;
    // The slow-writes warning is still set here, so this also shows that a missing drive takes
    // precedence over a warning in the headline.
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
    // The first paints after showing may come late. They have to be over before the counts are
    // taken, or they would be blamed on the ticks.
    ASSERT_TRUE(test::paintsSettle(box));
    ElidingLabel* rate = box.cell(1)->valueLabel();
    const int boxPaints = box.paints(), headlinePaints = box.cell(0)->valueLabel()->paints(),
              ratePaints = rate->paints();
    // Events are processed on every tick, so repaints cannot merge into one at the end. The CPU
    // figure changes as well, and it must not repaint the box or the status cell.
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
    // The last tick is number 99: 100,000,000 + 99 × 1,000,000 is 199,000,000 bytes per second,
    // shown in decimal megabytes.
    EXPECT_EQ(rate->text(), "199 MB/s");
    EXPECT_EQ(box.cell(1)->accessibleName(), "Write rate: 199 MB/s, Nominal 220 MB/s");
}

TEST_F(BoxFixture, DrivesAreListedOffTheMainThreadAndChooseTheEstimate) {
    // The folder is the default folder's name directly on the listed drive. That is how the menu
    // knows the drive in use, so the tick checked at the end depends on it.
    model->settings().recordingRootURL.set(std::filesystem::path("/media/show/Media SSD") /
                                           AppSettings::defaultRecordingRoot().filename());
    RecordingDrive drive;
    drive.url = "/media/show/Media SSD";
    drive.name = "Media SSD";
    drive.freeBytes = 300'000'000'000;
    drive.capacityBytes = 1'000'000'000'000;
    listed = {drive};
    // The lister runs on another thread while the test reads onMain, so both sides take the lock.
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
        // Events are processed at each check so that a result handed over from the worker can
        // reach the box.
        QApplication::processEvents();
        return !box.drives().empty();
    }));
    {
        std::lock_guard lock(mutex);
        // Showing the box lists the drives once, not once for each part that needs them.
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
    // Stands in for the folder dialog: it notes the folder it was opened from and returns answer,
    // where an empty answer means cancelled.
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
    // Sizes are decimal: 120,000,000,000 bytes are 120 GB. One decimal is kept for the 1.5 GB
    // drive.
    EXPECT_EQ(items[0]->text(), "System \u2014 120 GB free");
    EXPECT_EQ(items[1]->text(), "Media SSD \u2014 1.5 GB free");
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_TRUE(items[2]->isSeparator());

    // Unticking the drive in use changes nothing.
    model->settings().recordingRootURL.set("/srv/elsewhere");
    // Triggering a ticked item would untick it. The menu has to tick it again and leave the
    // setting alone, and setting another folder first makes an unwanted write visible.
    items[1]->trigger();
    EXPECT_EQ(model->settings().recordingRootURL(), "/srv/elsewhere");
    EXPECT_TRUE(items[1]->isChecked());
    // The boot drive stands for the default recording folder itself, while another drive gets a
    // folder of the same name at its top.
    items[0]->trigger();
    EXPECT_EQ(model->settings().recordingRootURL(), standard);
    menu.setDrives({boot, media}, standard, false);
    // The actions are fetched again after setDrives, as the earlier list belongs to the earlier
    // drives and folder.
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
    // Paths compare part by part, so root with its dot differs from the folder in the settings.
    // Equality shows that the dialog opens from the folder last given to setDrives, and it was
    // asked both times, cancelled or not.
    EXPECT_EQ(askedFrom, (std::vector<std::filesystem::path>{root, root}));

    EXPECT_TRUE(menu.isEnabled());
    // The last argument locks the whole menu, and the tooltip then has to give the reason.
    menu.setDrives({boot, media}, root, true);
    EXPECT_FALSE(menu.isEnabled());
    EXPECT_EQ(menu.toolTip(), "Stop recording to change where and how Velmorant Vazaro records.");
}

TEST(RecordingDriveMenu, DriveSymbolsTakeTheInkOfTheWindowTheyOpenFrom) {
    test::FakeAppState model;
    RecordingDrive boot;
    boot.url = "/";
    boot.name = "System";
    boot.isBoot = boot.isInternal = true;
    // A light and a dark window, so an icon drawn in one fixed colour would fail for one of them.
    for (const QColor face : {QColor(Qt::white), QColor(30, 30, 30)}) {
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, face);
        window.setPalette(palette);
        // Created after the palette is set and with the window as parent, which is where the menu
        // gets the colours for its symbols.
        RecordingDriveMenu menu(model->settings(), "Change Drive\u2026", &window);
        menu.setDrives({boot}, "/srv/show", false);
        const QImage icon = menu.driveMenu()->actions().at(0)->icon().pixmap(16).toImage();
        const QColor ink = Theme::primary(colorSchemeOf(&window));
        bool found = false;
        for (int y = 0; y < icon.height() && !found; ++y)
            for (int x = 0; x < icon.width() && !found; ++x) {
                const QColor pixel = icon.pixelColor(x, y);
                // Edge pixels are partly transparent and may be blended, so only fully opaque ones
                // count. One match within the tolerance is enough and ends both loops.
                found = pixel.alpha() == 255 && test::near(pixel, ink, 24);
            }
        EXPECT_TRUE(found) << "symbols in the ink of a " << (face.lightness() < 128 ? "dark" : "light") << " window";
    }
}

}  // namespace
}  // namespace velmorant
