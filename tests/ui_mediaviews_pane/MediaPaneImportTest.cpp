// The Media window's pane over the real library: files made by ffmpeg and a text file dropped on
// the pool column while a folder is open are imported into it, the summary counts them in and
// reports the skip, and the new tiles come up selected; Show in File Manager asks the file
// manager on a private bus for every selected file at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <fstream>

#include "MediaLibraryFixture.h"
#include "ViewTestSupport.h"
#include "support/PrivateDBus.h"
#include "ui/kit/model/FileManager.h"
#include "ui/mediaviews/MediaImportSummaryView.h"
#include "ui/mediaviews/MediaPaneBars.h"
#include "ui/mediaviews/MediaPoolControls.h"
#include "ui/mediaviews/pane/MediaWorkspace.h"

namespace velmorant {
namespace {

using MediaPaneImportTest = test::MediaLibraryFixture;

// Handles what is already pending and returns without waiting for more; the waiting is done by the
// waitFor loops that call it.
void turn() { QCoreApplication::processEvents(); }

TEST_F(MediaPaneImportTest, DroppedFilesLandInTheOpenFolderAndComeUpSelected) {
    const MediaFolder folder = library->addFolder("Show");
    settle();
    const auto red = picture("red.png");
    const auto green = scratch.path() / "green.png";
    test::commandOutput("ffmpeg -v error -nostdin -y -f lavfi -i color=c=green:s=32x18 -frames:v 1 '" + green.string() +
                  "' 2>&1");
    // One second at 25 frames a second. yuv420p halves the chroma in both directions, so the sides
    // must be even, as 64 and 36 are.
    const auto clip = scratch.path() / "clip.mp4";
    test::commandOutput("ffmpeg -v error -nostdin -y -f lavfi -i testsrc=s=64x36:r=25 -t 1 -pix_fmt yuv420p '" +
                  clip.string() + "' 2>&1");
    // The one path of the four that the import must turn down, which gives the three added and one
    // skipped below.
    const auto notes = scratch.path() / "notes.txt";
    std::ofstream(notes) << "not a picture";
    // The output of ffmpeg is not looked at, so its result is checked here. Without this a missing
    // ffmpeg would show up later as a wrong import count.
    ASSERT_TRUE(std::filesystem::exists(green) && std::filesystem::exists(clip));

    MediaWorkspace media(*state, false);
    media.resize(1200, 800);
    media.show();
    // The folder is opened before the drop, because the import takes its target from the source
    // shown in the pane.
    media.workspace().setSource(MediaPoolSource::folder(folder.id));
    QCoreApplication::processEvents();

    // What the strip says while the import runs.
    std::vector<QString> progress;
    // Connected after the pane is made, and the label is read inside the notification, so the
    // first entry shows how the strip stood at the first visible progress. isVisibleTo asks about
    // the row within the pane, whatever the state of the window itself.
    Connection watch = state->mediaImport.connect([&](const std::optional<MediaImportProgress>&) {
        if (media.importSummary()->progressRow()->isVisibleTo(&media))
            progress.push_back(media.importSummary()->progressLabel()->text());
    });

    // Both events below keep a pointer to this data and do not copy it, so it has to outlive them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(red.string())),
                  QUrl::fromLocalFile(QString::fromStdString(green.string())),
                  QUrl::fromLocalFile(QString::fromStdString(clip.string())),
                  QUrl::fromLocalFile(QString::fromStdString(notes.string()))});
    QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the column has handled the event, so the answer can be read on the
    // next line.
    QApplication::sendEvent(media.poolColumn(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(media.poolColumn(), &drop);

    // Each try runs the library's work and then the pane's. The report ends the wait; the minute
    // is a limit for slow machines, not a delay.
    ASSERT_TRUE(test::waitFor([&] {
        settle();
        turn();
        return state->lastMediaImportReport().has_value();
    }, 60'000));
    ASSERT_FALSE(progress.empty());
    // The label names the file being worked on, so none done of four reads as 1 of 4. The text
    // file counts in the total although it is skipped later.
    EXPECT_EQ(progress.front(), "Adding 1 of 4\u2026");

    const MediaImportReport report = *state->lastMediaImportReport();
    // These sizes are asserted, since front() on an empty list below would be undefined.
    ASSERT_EQ(report.added.size(), 3u) << report.summary;
    ASSERT_EQ(report.skipped.size(), 1u);
    // The selection is a set and says nothing about order; the anchor does, being the first asset
    // in the report.
    EXPECT_EQ(media.workspace().selectedAssets(), std::set<Uuid>(report.added.begin(), report.added.end()));
    EXPECT_EQ(media.workspace().anchorID(), report.added.front());
    for (const Uuid& id : report.added) EXPECT_EQ(state->assetsByID().at(id).folderID, folder.id);

    MediaImportSummaryView& summary = *media.importSummary();
    EXPECT_TRUE(summary.reportRow()->isVisibleTo(&media));
    EXPECT_FALSE(summary.progressRow()->isVisibleTo(&media));
    EXPECT_EQ(summary.reportSymbol()->property("symbol").toString(), "exclamationmark.circle.fill");
    EXPECT_EQ(summary.reportLabel()->accessibleName(), QString::fromStdString(report.summary));
    // rfind with position 0 tests for a prefix, so the name passes with or without its extension.
    EXPECT_EQ(report.skipped.front().name.rfind("notes", 0), 0u) << report.skipped.front().name;
    // The label may follow the selection a few turns later, hence the wait. Both numbers are 3
    // because the open folder holds just the imported files.
    ASSERT_TRUE(test::waitFor([&] {
        turn();
        return media.selectionBar()->countLabel()->text() == "3 of 3 selected";
    }, 10'000)) << media.selectionBar()->countLabel()->text().toStdString();
}

TEST_F(MediaPaneImportTest, ShowInFileManagerAsksForEverySelectedFileAtOnce) {
    test::PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started";
    // Two connections, so that the request really crosses the bus from one peer to another.
    QDBusConnection fileManagerSide = bus.connect(QStringLiteral("media-file-manager"));
    QDBusConnection paneSide = bus.connect(QStringLiteral("media-pane"));
    ASSERT_TRUE(fileManagerSide.isConnected() && paneSide.isConnected());
    test::FakeFileManager fileManager;
    ASSERT_TRUE(fileManagerSide.registerService(QString::fromLatin1(FileManager::service)));
    ASSERT_TRUE(fileManagerSide.registerVirtualObject(QString::fromLatin1(FileManager::path), &fileManager));

    const MediaAsset a = add("a"), b = add("b");
    // Empty means no answer yet, which the wait below tells apart from an answer of false.
    std::optional<bool> answered;
    MediaWorkspace::Options options = MediaWorkspace::standardOptions();
    options.reveal = [&](const QStringList& files) {
        FileManager::revealAll(files, paneSide, [&](bool ok) { answered = ok; });
    };
    MediaWorkspace media(*state, false, nullptr, options);
    media.resize(1200, 800);
    media.show();
    QCoreApplication::processEvents();
    media.workspace().setSelectedAssets({a.id, b.id});
    QMenu menu;
    // The selection is a set of ids; orderedSelection puts it in pool order, and the expected list
    // below has a before b.
    media.selectionBar()->fillMoreMenu(menu, media.workspace().orderedSelection(media.pool()));
    QAction* reveal = nullptr;
    for (QAction* item : menu.actions())
        if (item->text() == "Show in File Manager") reveal = item;
    ASSERT_NE(reveal, nullptr);
    reveal->trigger();
    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::processEvents();
        return answered.has_value();
    }, 10'000));
    EXPECT_TRUE(*answered);
    EXPECT_EQ(fileManager.shown, (QStringList{QUrl::fromLocalFile(QString::fromStdString(a.url.string())).toString(),
                                              QUrl::fromLocalFile(QString::fromStdString(b.url.string())).toString()}));

    // The fake lives on this stack, so it is taken off the bus before it is destroyed. The
    // connection names are held for the whole process and are released too.
    fileManagerSide.unregisterObject(QString::fromLatin1(FileManager::path));
    fileManagerSide.unregisterService(QString::fromLatin1(FileManager::service));
    QDBusConnection::disconnectFromBus(QStringLiteral("media-file-manager"));
    QDBusConnection::disconnectFromBus(QStringLiteral("media-pane"));
}

}  // namespace
}  // namespace velmorant
