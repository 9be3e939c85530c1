// The now-playing readout over the real model, engine coordinator and Program media player, on
// a 4 s 29.97 clip the ffmpeg command line writes at test start: the time follows the player's
// reported position, Pause pauses the player, the slider sets its volume, and a playlist of
// one item leaves nothing to go back or on to.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "CoordinatorFixture.h"
#include "ViewTestSupport.h"
#include "app/MediaPlayButton.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "ui/commandstrip/NowPlaying.h"
#include "ui/commandstrip/NowPlayingTime.h"
#include "ui/commandstrip/model/NowPlayingRules.h"
#include "ui/kit/ElidingLabel.h"

namespace velmorant {
namespace {

class NowPlayingEndToEndTest : public test::CoordinatorFixture {
protected:
    /// One status publication of the coordinator (what fills the clocks and the media status).
    bool settles(const std::function<bool()>& done) {
        return drainUntil([&] {
            scheduler.advance(EngineCoordinator::statusInterval);
            executor.drain();
            QCoreApplication::processEvents();
            return done();
        });
    }
};

TEST_F(NowPlayingEndToEndTest, followsAndDrivesTheProgramPlayer) {
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) {
        if (std::getenv("CI")) FAIL() << "ffmpeg is missing";
        GTEST_SKIP() << "ffmpeg is missing";
    }
    const auto file = folder.path() / "opener.mp4";
    test::commandOutput("ffmpeg -v error -nostdin -y -f lavfi -i testsrc=size=640x360:rate=30000/1001:duration=4 "
                        "-f lavfi -i sine=frequency=440:duration=4 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                        "-c:a aac -threads 2 '" + file.string() + "' 2>&1");
    ASSERT_TRUE(std::filesystem::exists(file));
    build();
    state->services.forceSet(coordinator);
    executor.drain();

    MediaAsset asset;
    asset.name = "Opener";
    asset.url = file;
    asset.kind = MediaKind::video;
    asset.duration = 4;
    MediaPlaylist list;
    list.name = "Show";
    list.append(asset.id);
    coordinator->mediaLibrary()->mutate([&](MediaLibrary::Document& document) {
        document.assets.push_back(asset);
        document.playlists.push_back(list);
    });
    executor.drain();
    coordinator->playPlaylist(list, 0, TransitionStyle::cut(), false);
    ASSERT_TRUE(settles([&] {
        return state->program().source == ProgramSource::media && state->media().player.duration > 3.9 &&
               state->media().player.isPlaying;
    }));

    NowPlaying view(*state, *state, *state, *state, *state, state->clocks, [&] { deckMediaPlayPause(*state); },
                    StripStep::full);
    view.show();
    const auto shownMatchesThePlayer = [&] {
        const QString expected = QString::fromStdString(
            NowPlayingRules::timeText(state->clocks.mediaPosition(), state->media().player.duration));
        return view.time()->shownText() == expected;
    };
    ASSERT_TRUE(settles([&] { return state->clocks.mediaPosition() > 0.5 && shownMatchesThePlayer(); }));
    EXPECT_EQ(view.nameLabel()->text(), "Opener");
    // It moves with the player.
    const QString earlier = view.time()->shownText();
    ASSERT_TRUE(settles([&] { return view.time()->shownText() != earlier; }));
    EXPECT_TRUE(shownMatchesThePlayer());

    // One item: nothing before it and nothing after.
    EXPECT_FALSE(view.previousButton()->isEnabled());
    EXPECT_FALSE(view.nextButton()->isEnabled());

    EXPECT_EQ(view.playButton()->text(), "Pause Media");
    QTest::mouseClick(view.playButton(), Qt::LeftButton);
    ASSERT_TRUE(settles([&] { return !state->media().player.isPlaying; }));
    EXPECT_EQ(view.playButton()->text(), "Play Media");

    view.volumeSlider()->setValue(250);
    ASSERT_TRUE(settles([&] { return state->media().player.volume == 0.25f; }));
    EXPECT_EQ(coordinator->mediaPlayer()->statusAndSeconds().first.volume, 0.25f);
}

}  // namespace
}  // namespace velmorant
