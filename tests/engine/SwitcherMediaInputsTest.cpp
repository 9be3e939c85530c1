// The transport of the switcher's media inputs: which device an input is, the cues of Preview
// and Live, play, pause and seek, and cueing an item with a time limit on its first picture.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "SwitcherFixture.h"
#include "EngineCoordinatorTestAccess.h"
#include "app/AppState.h"
#include "base/MainScheduler.h"
#include "media/MediaInputDevice.h"
#include "media/MediaPlayer.h"
#include "settings/AppSettings.h"
#include "switcherservice/SwitcherService.h"

namespace velmorant {
namespace {

class SwitcherMediaInputsTest : public test::SwitcherFixture {
protected:
    void SetUp() override {
        buildSwitching();
        movie = folder.path() / "clip.mp4";
        test::commandOutput("ffmpeg -v error -nostdin -y -f lavfi -i testsrc=size=320x180:rate=30000/1001:duration=3 "
                            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '" +
                            movie.string() + "' 2>&1");
    }
    /// A saved media input of a new asset whose file is `file`.
    SwitcherInputSetting mediaInput(const std::string& name, MediaKind kind, const std::filesystem::path& file) {
        MediaAsset& asset = media->assets[media->add(name, kind).id];
        asset.url = file;
        asset.duration = 3;
        return save(name, mediaID(asset.id.toString()));
    }
    /// Builds the switcher with the saved inputs, starts the media devices and shows them in the
    /// model with `live` and `preview`.
    void show(std::optional<Uuid> live, std::optional<Uuid> preview) {
        switcherMade =
            EngineCoordinatorTestAccess::makeSwitcher(*coordinator, pattern, state->settings().captureConfiguration());
        SwitcherState mirror;
        for (const auto& input : switcherMade->inputs()) {
            if (auto device = std::dynamic_pointer_cast<MediaInputDevice>(input->device); device && !device->isCapturing())
                device->start(state->settings().captureConfiguration());
            SwitcherInputState shown;
            shown.id = input->id;
            shown.name = input->name();
            shown.deviceID = input->device->info().id;
            mirror.inputs.push_back(shown);
        }
        mirror.liveID = live;
        mirror.previewID = preview;
        state->switcher.set(mirror);
    }
    /// Waits until the input's player shows its item.
    bool loaded(const Uuid& input) {
        return drainUntil([&] { return coordinator->switcherMediaDevice(input)->player()->status().assetID.has_value(); });
    }

    std::filesystem::path movie;
    std::shared_ptr<Switcher> switcherMade;
};

TEST_F(SwitcherMediaInputsTest, OnlyAMediaInputWithASourceIdHasADevice) {
    const auto clip = mediaInput("Clip", MediaKind::video, movie);
    const auto notAnID = save("Not an id", mediaID("not-a-uuid"));
    show(std::nullopt, std::nullopt);
    EXPECT_TRUE(coordinator->switcherMediaDevice(clip.id));
    EXPECT_FALSE(coordinator->switcherMediaDevice(notAnID.id));
    EXPECT_FALSE(coordinator->switcherMediaDevice(SwitcherInputSetting::primaryID));
    EXPECT_FALSE(coordinator->switcherMediaDevice(Uuid::random()));
    // Play, pause and seek of an input without a media device do nothing.
    coordinator->switcherMediaTogglePlay(SwitcherInputSetting::primaryID);
    coordinator->switcherMediaSeek(notAnID.id, 2);
}

TEST_F(SwitcherMediaInputsTest, AStillHasNoTransportLiveButACueOnPreview) {
    const auto picture = folder.path() / "still.png";
    test::commandOutput("ffmpeg -v error -nostdin -y -f lavfi -i color=c=red:s=64x36 -frames:v 1 '" + picture.string() +
                        "' 2>&1");
    const auto still = mediaInput("Still", MediaKind::image, picture);
    show(still.id, still.id);
    // The player tells the item and then that it is a still: wait for both.
    ASSERT_TRUE(drainUntil([&] { return coordinator->switcherMediaDevice(still.id)->player()->status().isImage; }));
    const auto [live, livePosition] = coordinator->switcherService().liveMediaCueNow();
    EXPECT_FALSE(live);
    EXPECT_EQ(livePosition, 0);
    const auto [cue, position] = coordinator->switcherService().mediaCueNow();
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->inputID, still.id);
    EXPECT_EQ(cue->name, "Still");
    EXPECT_TRUE(cue->isImage);
}

TEST_F(SwitcherMediaInputsTest, PlayPauseAndSeekReachTheInputsPlayer) {
    const auto clip = mediaInput("Clip", MediaKind::video, movie);
    show(clip.id, std::nullopt);
    ASSERT_TRUE(loaded(clip.id));
    MediaPlayer& player = *coordinator->switcherMediaDevice(clip.id)->player();
    const bool wasPlaying = player.status().isPlaying;
    coordinator->switcherMediaTogglePlay(clip.id);
    player.drain();
    EXPECT_NE(player.status().isPlaying, wasPlaying);
    coordinator->switcherMediaTogglePlay(clip.id);
    player.drain();
    EXPECT_EQ(player.status().isPlaying, wasPlaying);

    for (const double to : {-1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(to);
        coordinator->switcherMediaSeek(clip.id, 2.0);
        ASSERT_TRUE(drainUntil([&] { return player.statusAndSeconds().second > 1.5; }));
        coordinator->switcherMediaSeek(clip.id, to);
        EXPECT_TRUE(drainUntil([&] { return player.statusAndSeconds().second < 0.1; }));
    }
    const auto [cue, position] = coordinator->switcherService().liveMediaCueNow();
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->name, "Clip");
    EXPECT_FALSE(cue->isImage);
}

TEST_F(SwitcherMediaInputsTest, ACueAnswersOnceOnItsFirstPictureOrAtItsTimeLimit) {
    const auto clip = mediaInput("Clip", MediaKind::video, movie);
    const auto gone = mediaInput("Gone", MediaKind::video, folder.path() / "gone.mp4");
    show(clip.id, gone.id);
    std::vector<bool> answers;
    auto answer = [&](bool shown) { answers.push_back(shown); };

    // The first picture answers true; the time limit that follows changes nothing.
    coordinator->switcherMediaCue(clip.id, 0, 1.0, false, 2.0, answer);
    ASSERT_TRUE(drainUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<bool>{true});
    scheduler.advance(2.0);
    executor.drain();
    EXPECT_EQ(answers, std::vector<bool>{true});

    // Nothing to show: false at the time limit, not before.
    answers.clear();
    coordinator->switcherMediaCue(gone.id, 0, -1, true, 2.0, answer);
    executor.drain();
    scheduler.advance(1.9);
    executor.drain();
    EXPECT_TRUE(answers.empty());
    scheduler.advance(0.1);
    executor.drain();
    EXPECT_EQ(answers, std::vector<bool>{false});

    // An input that is not capturing, or no media input: false at once.
    answers.clear();
    coordinator->switcherMediaDevice(gone.id)->stop();
    coordinator->switcherMediaCue(gone.id, 0, 0, false, 2.0, answer);
    coordinator->switcherMediaCue(SwitcherInputSetting::primaryID, 0, 0, false, 2.0, answer);
    executor.drain();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace velmorant
