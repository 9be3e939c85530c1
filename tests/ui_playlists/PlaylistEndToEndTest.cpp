// The playlist panel once over the real media library with files the ffmpeg command line makes in
// a scratch folder (two 4 s 1080p H.264 MP4s and a PNG), the engines faked: the files dropped on
// the Pre-Show list are imported and appended, reordered by a drag, trimmed in the item sheet,
// looped in the options popover, and Preview Playlist cues the first playable item.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "../ui_mediaviews/MediaLibraryFixture.h"
#include "ViewTestSupport.h"
#include "app/AppState.h"
#include "media/MediaLibrary.h"
#include "ui/kit/Popover.h"
#include "ui/playlists/MediaPlaylistSection.h"
#include "ui/playlists/PlaylistItemSheet.h"
#include "ui/playlists/PlaylistSettingsForm.h"

namespace velmorant {
namespace {

class PlaylistEndToEndTest : public test::MediaLibraryFixture {
protected:
    std::filesystem::path make(const std::string& arguments, const std::string& name) {
        const auto file = scratch.path() / "media" / name;
        std::filesystem::create_directories(file.parent_path());
        test::commandOutput("ffmpeg -v error -nostdin -y " + arguments + " '" + file.string() + "' 2>&1");
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        return file;
    }
    MediaPlaylist preShow() {
        for (const auto& playlist : library->document().playlists)
            if (playlist.kind == PlaylistKind::preShow) return playlist;
        return {};
    }
    std::vector<std::string> names() {
        std::vector<std::string> result;
        const auto& assets = state->assetsByID();
        for (const auto& item : preShow().items) result.push_back(assets.at(item.assetID).name);
        return result;
    }
    void drop(MediaPlaylistSection& section, QMimeData& data, QPoint at) {
        QWidget* viewport = section.itemsView()->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        ASSERT_TRUE(dropped.isAccepted());
    }
};

TEST_F(PlaylistEndToEndTest, BuildsAndPreviewsAPreShowPlaylistFromDroppedFiles) {
    const std::string h264 = "-f lavfi -i testsrc2=s=1920x1080:r=30000/1001:d=4 -c:v libx264 -preset ultrafast -pix_fmt yuv420p";
    const auto opener = make(h264, "Opener.mp4");
    const auto closer = make(h264, "Closer.mp4");
    const auto slide = make("-f lavfi -i color=c=blue:s=64x36 -frames:v 1", "Slide.png");

    const auto document = library->document();
    state->mediaModel.mediaDocument.forceSet(MediaDocument{document.assets, document.playlists});
    MediaPlaylistSection section(*state, true);
    section.resize(480, 400);
    section.show();
    EXPECT_EQ(section.playlist()->kind, PlaylistKind::preShow);
    EXPECT_FALSE(section.emptyState()->isHidden());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(opener.string())),
                   QUrl::fromLocalFile(QString::fromStdString(closer.string())),
                   QUrl::fromLocalFile(QString::fromStdString(slide.string()))});
    drop(section, files, QPoint(20, 20));
    test::waitFor([&] {
        settle();
        return preShow().items.size() == 3;
    }, 120'000);
    ASSERT_EQ(names(), (std::vector<std::string>{"Opener", "Closer", "Slide"}));
    EXPECT_EQ(section.summaryLabel()->text(), "3 items · 0:18") << "4 s, 4 s and the image's 10 s";
    QApplication::processEvents();

    // The slide dragged to the top: one move of the block.
    auto& rows = section.itemsView()->itemsModel();
    std::unique_ptr<QMimeData> dragged(rows.mimeData({rows.index(2)}));
    drop(section, *dragged, section.itemsView()->visualRect(rows.index(0)).topLeft() + QPoint(10, 2));
    settle();
    ASSERT_EQ(names(), (std::vector<std::string>{"Slide", "Opener", "Closer"}));

    // Play for in the second item's sheet.
    section.setSelectedItemID(preShow().items[1].id);
    section.optionsButton()->click();
    ASSERT_NE(section.itemSheet(), nullptr);
    section.itemSheet()->durationField()->setText("2.5");
    section.itemSheet()->applyButton()->click();
    settle();
    EXPECT_EQ(preShow().items[1].durationOverride, 2.5);

    // Loop in the options popover.
    section.settingsButton()->click();
    ASSERT_NE(section.settingsPopover(), nullptr);
    auto* form = section.settingsPopover()->findChild<PlaylistSettingsForm*>();
    ASSERT_NE(form, nullptr);
    const bool looped = preShow().loopAll;
    form->loopToggle()->click();
    settle();
    EXPECT_EQ(preShow().loopAll, !looped);
    if (looped) {
        form->loopToggle()->click();
        settle();
    }
    EXPECT_TRUE(preShow().loopAll);
    EXPECT_TRUE(section.captionLabel()->text().contains("Loops"));

    // The slide's file goes missing: Preview Playlist cues the first playable item instead.
    auto slideAsset = state->assetsByID().at(preShow().items[0].assetID);
    slideAsset.missing = true;
    library->update(slideAsset);
    settle();
    section.previewButton()->click();
    settle();
    ASSERT_TRUE(state->mediaPreviewCue().has_value());
    EXPECT_EQ(state->mediaPreviewCue()->itemIndex, 1);
    EXPECT_EQ(state->mediaPreviewCue()->name, "Opener");
}

}  // namespace
}  // namespace velmorant
