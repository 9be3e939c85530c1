// The browser over media the ffmpeg command line makes and the real library imports: the grid
// shows each tile's placeholder, then its thumbnail once the cache has decoded it off this
// thread; unreadable thumbnail files stay placeholders without a word; accessibility reads each
// tile's spoken label and its tallies and hint.
#include <gtest/gtest.h>

#include <fstream>

#include <QAccessible>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "MediaLibraryFixture.h"
#include "ViewTestSupport.h"
#include "ui/mediaviews/MediaBrowser.h"
#include "ui/mediaviews/MediaGridKeys.h"
#include "ui/mediaviews/model/MediaPoolModel.h"
#include "ui/mediaviews/model/MediaWorkspaceState.h"
#include "ui/mediaviews/model/MediaPoolFormat.h"

namespace velmorant {
namespace {

using MediaBrowserLibraryTest = test::MediaLibraryFixture;

TEST_F(MediaBrowserLibraryTest, ImportedMediaShowsPlaceholdersThenThumbnails) {
    const auto folder = scratch.path() / "media";
    std::filesystem::create_directories(folder);
    for (const auto& [arguments, name] :
         {std::pair{std::string("-f lavfi -i color=c=red:s=320x180:r=30000/1001:d=1 -c:v mpeg4"), "Red 29.97.mov"},
          std::pair{std::string("-f lavfi -i color=c=red:s=320x180:r=60000/1001:d=1 -c:v mpeg4"), "Red 59.94.mov"}}) {
        test::commandOutput("ffmpeg -v error -nostdin -y " + arguments + " '" + (folder / name).string() + "' 2>&1");
        ASSERT_TRUE(std::filesystem::exists(folder / name));
    }
    const auto report = importFolder(folder);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->added.size(), 2u) << report->summary;

    MediaWorkspaceState pane(*state, false);
    auto assets = pane.poolAssets();
    ASSERT_EQ(assets.size(), 2u);
    for (const auto& asset : assets) ASSERT_TRUE(asset.thumbnailURL) << asset.name;
    // A third tile whose thumbnail file is no picture, and a fourth whose file is gone.
    auto broken = assets[0];
    broken.id = Uuid::random();
    broken.thumbnailURL = scratch.path() / "broken.jpg";
    std::ofstream(*broken.thumbnailURL) << "not a picture";
    auto gone = broken;
    gone.id = Uuid::random();
    gone.thumbnailURL = scratch.path() / "gone.jpg";
    assets.push_back(broken);
    assets.push_back(gone);

    ThumbnailImageCache cache(16u << 20);
    MediaGridKeys keys;
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    auto* browser = new MediaBrowser(pane, false, cache, keys, &window);
    box->addWidget(browser);
    MediaBrowser::Inputs inputs;
    inputs.assets = assets;
    browser->setInputs(inputs);
    window.resize(720, 400);
    window.show();
    QSignalSpy arrived(browser->model(), &QAbstractItemModel::dataChanged);

    auto wellCentre = [&](const QImage& picture, int row) {
        const QRect cell = browser->view()->visualRect(browser->model()->index(row));
        const auto layout = MediaTileDelegate::layout(QRectF(cell), assets[size_t(row)]);
        // Off the placeholder symbol, which sits in the middle.
        const QPoint point = (layout.well.center() + QPointF(layout.well.width() / 4, 0)).toPoint();
        return picture.pixelColor(browser->view()->viewport()->mapTo(browser, point));
    };
    const QImage first = browser->grab().toImage();
    for (int row = 0; row < 4; ++row) EXPECT_TRUE(test::near(wellCentre(first, row), Theme::well(), 2)) << row;

    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::processEvents();
        return arrived.count() >= 2 && cache.waitingCount() == 0;
    }, 30'000));
    QCoreApplication::processEvents();
    const QImage later = browser->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        const QColor colour = wellCentre(later, row);
        EXPECT_GT(colour.red(), 200) << row;
        EXPECT_LT(colour.green(), 60) << row;
    }
    for (int row = 2; row < 4; ++row) EXPECT_TRUE(test::near(wellCentre(later, row), Theme::well(), 2)) << row;
    EXPECT_TRUE(state->alertsModel.alerts().empty()) << "unreadable thumbnails are silent";

    // Accessibility: the spoken label, then the tallies and the hint.
    pane.cueAsset(assets[0]);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(browser->view());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->text(QAccessible::Name), "Media grid");
    QAccessibleInterface* tile = nullptr;
    for (int i = 0; i < grid->childCount() && !tile; ++i)
        if (QAccessibleInterface* child = grid->child(i);
            child && child->text(QAccessible::Name) == QString::fromStdString(MediaPoolFormat::spoken(assets[0])))
            tile = child;
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->text(QAccessible::Description), "Preview. Shows it in Preview. Take puts it on Program.");
    EXPECT_TRUE(tile->state().selected);
    cache.shutdown();
}

}  // namespace
}  // namespace velmorant
