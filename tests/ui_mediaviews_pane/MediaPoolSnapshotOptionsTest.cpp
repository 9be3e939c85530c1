// A Media pane opens with the process's media pool options: the source, the selection and the
// playlist they name when it is made, and their layout over the stored one at every drawing;
// the defaults change nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "MediaLibraryFixture.h"
#include "ViewTestSupport.h"
#include "ui/mediaviews/model/MediaPoolSnapshotOptions.h"
#include "ui/mediaviews/pane/MediaWorkspace.h"

namespace velmorant {
namespace {

class MediaPoolSnapshotOptionsTest : public test::MediaLibraryFixture {
protected:
    void TearDown() override {
        DebugSnapshot::setMediaPoolOptions({});
        MediaLibraryFixture::TearDown();
    }
};

TEST_F(MediaPoolSnapshotOptionsTest, PaneOpensWithTheOptionsOfTheProcess) {
    const MediaAsset alpha = add("Alpha");
    add("Bravo");
    const MediaPlaylist halftime = library->addPlaylist("Halftime");
    settle();

    MediaWorkspace plain(*state, false);
    EXPECT_EQ(plain.workspace().source(), MediaPoolSource::all());
    EXPECT_TRUE(plain.workspace().selectedAssets().empty());
    EXPECT_EQ(plain.workspace().layout(), MediaPoolLayout::grid);

    DebugSnapshot::setMediaPoolOptions({MediaPoolSource::favorites(), {alpha.id}, halftime.id, MediaPoolLayout::list});
    MediaWorkspace preset(*state, false);
    EXPECT_EQ(preset.workspace().source(), MediaPoolSource::favorites());
    EXPECT_EQ(preset.workspace().selectedAssets(), std::set<Uuid>{alpha.id});
    EXPECT_EQ(preset.workspace().selectedPlaylistID(), halftime.id);
    EXPECT_EQ(preset.workspace().layout(), MediaPoolLayout::list);
    // The layout reaches a pane made before too; the source and selection were read at its making.
    EXPECT_EQ(plain.workspace().layout(), MediaPoolLayout::list);
    EXPECT_EQ(plain.workspace().source(), MediaPoolSource::all());
}

}  // namespace
}  // namespace velmorant
