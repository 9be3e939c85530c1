// The player panel over a real media player on a test clock, its ticks fired by the test, playing
// a Pre-Show playlist of files the ffmpeg command line makes (two 4 s 1080p H.264 MP4s and a PNG);
// the test publishes the player's status into the model as the engine coordinator's status tick
// does. The panel names the item and its place, Next Item moves to item 2, a scrub released at
// 1.0 s seeks once, and Stop leaves Program's source as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QToolButton>

#include "../ui_mediaviews/MediaLibraryFixture.h"
#include "ViewTestSupport.h"
#include "PlayerHarness.h"
#include "app/AppServices.h"
#include "app/AppState.h"
#include "media/MediaLibrary.h"
#include "ui/playlists/MediaPlayerControls.h"

namespace velmorant {
namespace {

class ProgramPlayerPanelTest : public test::MediaLibraryFixture {
protected:
    void make(const std::string& arguments, const std::filesystem::path& file) {
        test::commandOutput("ffmpeg -v error -nostdin -y " + arguments + " '" + file.string() + "' 2>&1");
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
    }
    /// What the coordinator's status tick does for the Program player.
    void publish(test::PlayerHarness& harness, const MediaPlaylist& playlist) {
        MediaStatus media;
        media.player = harness.status();
        media.playlistKind = playlist.kind;
        media.playlistName = playlist.name;
        media.itemCount = int(playlist.items.size());
        state->media.set(media);
        ClocksSnapshot clocks = state->clocks.snapshot();
        clocks.mediaPosition = media.player.position;
        state->clocks.apply(clocks);
    }
};

TEST_F(ProgramPlayerPanelTest, FollowsARealPlayerThroughNextScrubAndStop) {
    const auto folder = scratch.path() / "media";
    std::filesystem::create_directories(folder);
    const std::string h264 = "-f lavfi -i testsrc2=s=1920x1080:r=30000/1001:d=4 -c:v libx264 -preset ultrafast -pix_fmt yuv420p";
    make(h264, folder / "1 Opener.mp4");
    make(h264, folder / "2 Closer.mp4");
    make("-f lavfi -i color=c=blue:s=64x36 -frames:v 1", folder / "3 Slide.png");
    const auto report = importFolder(folder);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->added.size(), 3u) << report->summary;

    test::PlayerHarness harness;
    MediaPlaylist playlist = MediaPlaylist::preShow();
    playlist.items.clear();
    playlist.autoAdvance = true;
    std::vector<MediaAsset> assets = library->document().assets;
    std::sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& asset : assets) {
        harness.addAsset(asset);
        playlist.append(asset.id);
    }
    services->player = harness.player.get();
    services->setCurrentPlaylistKind(PlaylistKind::preShow);
    ProgramStatus program = state->program();
    program.source = ProgramSource::media;
    state->program.set(program);

    MediaPlayerControls panel(*state, *state, *state, *state, state->clocks, *state,
                              ProgramPlayerActions::forModel(*state));
    panel.resize(560, 90);
    panel.show();
    harness.player->play(playlist, 0);
    harness.step(12);
    publish(harness, playlist);
    EXPECT_EQ(panel.nameLabel()->text(), "1 Opener");
    EXPECT_EQ(panel.positionLabel()->text(), "Pre-Show 1/3");

    panel.nextButton()->click();
    harness.step(12);
    EXPECT_EQ(panel.nameLabel()->text(), "1 Opener") << "the panel waits for the next status";
    publish(harness, playlist);
    EXPECT_EQ(panel.nameLabel()->text(), "2 Closer");
    EXPECT_EQ(panel.positionLabel()->text(), "Pre-Show 2/3");

    auto* scrubber = panel.scrubber();
    scrubber->setSliderDown(true);
    for (double seconds : {2.5, 0.5, 1.0}) scrubber->setValue(int(seconds * MediaProgramScrubber::ticksPerSecond));
    scrubber->setSliderDown(false);
    harness.step(2);
    publish(harness, playlist);
    EXPECT_NEAR(state->media().player.position, 1.0, 0.1);
    EXPECT_EQ(panel.timeText()->text(), "0:01 / 0:04");

    services->clearCalls();
    panel.stopButton()->click();
    harness.step(2);
    publish(harness, playlist);
    EXPECT_EQ(services->calls().front(), "cancelPendingTake()");
    EXPECT_EQ(services->currentPlaylistKind(), std::nullopt);
    EXPECT_FALSE(state->media().player.isPlaying);
    EXPECT_EQ(state->program().source, ProgramSource::media) << "Stop leaves Program's source";
    services->player = nullptr;
}

}  // namespace
}  // namespace velmorant
