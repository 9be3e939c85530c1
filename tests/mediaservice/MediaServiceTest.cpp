// The media service over real players driven by hand (a test clock, ticks fired by the test),
// the real library in a scratch folder, settings of its own and a manual main thread: a playlist
// played on Program to its end at 59.94 and 29.97, the preview following edits of its playlist,
// the still duration following its setting, the shutdown, and the take from the preview to
// Program (at 59.94 and 29.97), cancelled or shut down on its way.
#include "mediaservice/MediaService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/HostTime.h"
#include "base/MainExecutor.h"
#include "base/MainScheduler.h"
#include "capture/VideoFrameStore.h"
#include "media/MediaPlayer.h"
#include "media/ThumbnailService.h"
#include "mediaservice/MediaSettings.h"
#include "mediaservice/MediaTake.h"
#include "mediaservice/MediaTakeHost.h"
#include "program/ProgramBus.h"
#include "replay/AudioPlaybackEngine.h"
#include "support/PlayerHarness.h"
#include "support/PlayerMedia.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

class TestMediaSettings final : public MediaSettings {
public:
    double defaultImageDuration() const override { return imageDuration; }
    Connection connectDefaultImageDuration(std::function<void()> changed) override {
        return imageDurationChanged.connect(std::move(changed));
    }
    const MediaPlaylist* documentPlaylist(const Uuid& id) const override {
        for (const MediaPlaylist& playlist : document)
            if (playlist.id == id) return &playlist;
        return nullptr;
    }
    SoundBackground soundBackground() const override { return background; }
    Connection connectSoundBackground(std::function<void()> changed) override {
        return backgroundChanged.connect(std::move(changed));
    }
    std::optional<MediaCue> previewCue() const override { return cue; }
    void setPreviewCue(std::optional<MediaCue> next) override { cue = std::move(next); }

    void setImageDuration(double seconds) {
        imageDuration = seconds;
        imageDurationChanged.emit();
    }

    void setSoundBackground(SoundBackground next) {
        background = next;
        backgroundChanged.emit();
    }

    double imageDuration = 10;
    Signal<> imageDurationChanged;
    SoundBackground background = SoundBackground::black();
    Signal<> backgroundChanged;
    std::vector<MediaPlaylist> document;
    std::optional<MediaCue> cue;
};

class MediaServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        media = test::playerMedia();
        if (!media) GTEST_SKIP() << "ffmpeg is not available";
        programBus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), nullptr, clock);
        programBus->switchTo(ProgramSource::media);
        busOutput = programBus->connect(output);
        service = std::make_unique<MediaService>(
            MediaService::Environment{&executor, folder.path() / "media", &settings});
        MediaService::Players players;
        players.programBus = programBus;
        players.previewStore = &previewStore;
        players.previewSoloPlayer = std::make_shared<AudioPlaybackEngine>();
        players.makePlayer = [this](std::shared_ptr<ProgramBus> bus, const std::string& name, bool isPreview,
                                    std::function<std::map<Uuid, MediaAsset>()> assets) {
            MediaPlayer::Options options;
            options.clock = &clock;
            options.ticks = ticks;
            return MediaPlayer::create(std::move(bus), name, isPreview, std::move(assets), options);
        };
        service->buildPlayers(std::move(players));
        ended = service->connectPlaylistEnded([this](const Uuid& id) { endedIDs.push_back(id); });
    }
    void TearDown() override {
        if (service) service->shutdown();
    }

    /// Advances the clock by `seconds` a tick at a time, each tick run to its end.
    void run(double seconds) {
        for (int tick = 0; tick < int(seconds * MediaPlayer::ticksPerSecond); ++tick) {
            service->programPlayer()->drain();
            service->previewPlayer()->drain();
            clock.advance(1'000'000'000 / MediaPlayer::ticksPerSecond);
            ticks->fire();
            service->programPlayer()->drain();
            service->previewPlayer()->drain();
        }
    }
    Uuid addAsset(const std::filesystem::path& file, double duration, const std::string& name) {
        const MediaAsset asset = test::assetFor(file, MediaKind::video, duration, name);
        service->library().mutate([&](MediaLibrary::Document& document) { document.assets.push_back(asset); });
        executor.drain();
        return asset.id;
    }
    static MediaPlaylist playlistOf(const std::string& name, const std::vector<Uuid>& assets) {
        MediaPlaylist playlist;
        playlist.name = name;
        for (const Uuid& asset : assets) playlist.append(asset);
        playlist.autoAdvance = true;
        return playlist;
    }

    const test::PlayerMedia* media = nullptr;
    test::TemporaryFolder folder;
    ManualExecutor executor;
    TestHostClock clock;
    std::shared_ptr<test::ManualTicks> ticks = std::make_shared<test::ManualTicks>();
    std::shared_ptr<ProgramBus> programBus;
    std::shared_ptr<test::RecordingOutput> output = std::make_shared<test::RecordingOutput>();
    Connection busOutput;
    VideoFrameStore previewStore;
    TestMediaSettings settings;
    std::unique_ptr<MediaService> service;
    std::vector<Uuid> endedIDs;
    Connection ended;
};

TEST_F(MediaServiceTest, AnAdHocPlaylistPlaysOnProgramToItsEndWhichIsToldOnTheMainThread) {
    struct Case {
        const char* name;
        std::filesystem::path file;
        double seconds;
        FrameRate rate;
    };
    const Case cases[] = {
        {"59.94", media->h264_5994, 3, FrameRate{1001, 60000}},
        {"29.97", media->prores, 2, FrameRate{1001, 30000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endedIDs.clear();
        output->clear();
        const Uuid asset = addAsset(c.file, c.seconds, c.name);
        const MediaPlaylist playlist = playlistOf(std::string("Clip ") + c.name, {asset});

        const MediaService::PlaylistStart start = service->playlistStart(playlist, 0);
        ASSERT_EQ(start.index, 0);
        service->beginOnProgram(playlist);
        // Neither the document nor the library holds it.
        ASSERT_TRUE(service->programAdHocPlaylist());
        EXPECT_EQ(service->programAdHocPlaylist()->id, playlist.id);
        EXPECT_EQ(service->currentPlaylistKind(), PlaylistKind::custom);
        EXPECT_EQ(service->programPlaylist(playlist.id), playlist);
        service->playOnProgram(playlist, *start.index);

        run(0.5);
        service->publishStatus();
        const MediaStatus playing = service->snapshot()->program;
        EXPECT_EQ(playing.player.playlistID, playlist.id);
        EXPECT_TRUE(playing.player.isPlaying);
        EXPECT_EQ(playing.playlistName, playlist.name);
        EXPECT_EQ(playing.itemCount, 1);
        EXPECT_FALSE(playing.hasNextItem);
        // Half a second of the file's own pictures reached Program, one after another.
        int pictures = 0, last = -1;
        for (const ProgramFrame& frame : output->frames()) {
            const int number = test::frameNumber(*frame.pixelBuffer);
            if (number != last) ++pictures;
            last = number;
        }
        EXPECT_NEAR(pictures, c.rate.fps() / 2, 2);

        run(c.seconds);
        // The player announced the end on its queue; it reaches the listeners on the main thread.
        EXPECT_TRUE(endedIDs.empty());
        executor.drain();
        EXPECT_EQ(endedIDs, std::vector<Uuid>{playlist.id});
        const PlaylistEnd::Input end = service->endInput(playlist.id);
        EXPECT_TRUE(end.status.ended);
        EXPECT_EQ(end.currentKind, PlaylistKind::custom);
        ASSERT_TRUE(end.playlist);
        EXPECT_EQ(end.playlist->name, playlist.name);
        EXPECT_TRUE(service->library().assetsByID().at(asset).lastUsed);
    }
}

TEST_F(MediaServiceTest, TheSoundBackgroundSettingDecidesWhatASoundOnlyItemShowsOnProgram) {
    // Black shows a black picture under the sound; the last picture sends none of its own.
    struct Case {
        const char* name;
        SoundBackground background;
        bool pictures;
    };
    const Case cases[] = {
        {"last picture", SoundBackground::lastPicture(), false},
        {"black", SoundBackground::black(), true},
    };
    const MediaAsset sound = test::assetFor(media->wav, MediaKind::audio, 2, "Sound");
    service->library().mutate([&](MediaLibrary::Document& document) { document.assets.push_back(sound); });
    executor.drain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setSoundBackground(c.background);
        output->clear();
        const MediaPlaylist playlist = playlistOf(std::string("Sound ") + c.name, {sound.id});
        service->beginOnProgram(playlist);
        service->playOnProgram(playlist, 0);
        run(0.5);
        EXPECT_EQ(!output->frames().empty(), c.pictures);
    }
}

TEST_F(MediaServiceTest, ThePreviewFollowsEditsOfItsPlaylistAndEmptiesWhenItsItemIsGone) {
    const Uuid first = addAsset(media->h264_5994, 3, "First"), second = addAsset(media->prores, 2, "Second");
    MediaPlaylist playlist = playlistOf("Show", {first, second});
    settings.document = {playlist};
    settings.cue = MediaCue{second, playlist.id, 1, "Second", false};
    service->cueInPreview(playlist, 1);
    ASSERT_EQ(service->previewItemID(), playlist.items[1].id);
    EXPECT_TRUE(service->previewIsVideo());
    run(0.2);
    EXPECT_TRUE(previewStore.frame());

    // The previewed item moves to the front: the cue follows it.
    std::swap(playlist.items[0], playlist.items[1]);
    settings.document = {playlist};
    service->playlistDidChange(playlist);
    ASSERT_TRUE(settings.cue);
    EXPECT_EQ(settings.cue->itemIndex, 0);
    EXPECT_EQ(service->previewPlaylist(), playlist);

    // An edit of another playlist leaves the preview as it is.
    const MediaPlaylist other = playlistOf("Other", {first});
    service->playlistDidChange(other);
    EXPECT_EQ(service->previewPlaylist(), playlist);

    // The previewed item is taken out: the preview empties and its picture goes.
    playlist.items.erase(playlist.items.begin());
    service->playlistDidChange(playlist);
    EXPECT_FALSE(settings.cue);
    EXPECT_FALSE(service->previewPlaylist());
    EXPECT_FALSE(service->previewItemID());
    EXPECT_FALSE(service->previewIsVideo());
    service->previewPlayer()->drain();
    EXPECT_FALSE(previewStore.frame());
}

TEST_F(MediaServiceTest, TheStillDurationFollowsItsSettingAndNeverGoesBelowOneSecond) {
    EXPECT_EQ(service->thumbnails().defaultImageDuration(), 10);
    struct Case {
        double setting, applied;
    };
    for (const Case c : {Case{4, 4}, Case{0.2, MediaService::shortestImageDuration}, Case{-3, 1}, Case{12.5, 12.5}}) {
        SCOPED_TRACE(c.setting);
        settings.setImageDuration(c.setting);
        EXPECT_EQ(service->thumbnails().defaultImageDuration(), c.applied);
    }
}

TEST_F(MediaServiceTest, AfterShutdownNothingOnItsWayIsToldAndTheSettingIsNoLongerFollowed) {
    const Uuid asset = addAsset(media->prores, 2, "Clip");
    const MediaPlaylist playlist = playlistOf("Clip", {asset});
    int documents = 0;
    Connection documentChanges = service->connectDocumentChange([&](const MediaLibrary::Document&) { ++documents; });
    service->beginOnProgram(playlist);
    service->playOnProgram(playlist, 0);
    run(3);
    // The end is on its way to the main thread when the service shuts down.
    ASSERT_GT(executor.pending(), 0u);
    service->shutdown();
    service->shutdown();
    executor.drain();
    EXPECT_TRUE(endedIDs.empty());
    EXPECT_EQ(documents, 0);
    EXPECT_EQ(settings.imageDurationChanged.size(), 0u);
    const double applied = service->thumbnails().defaultImageDuration();
    settings.setImageDuration(applied + 5);
    EXPECT_EQ(service->thumbnails().defaultImageDuration(), applied);
}

/// The take over the service's real players, with a hand-moved time limit and a host that
/// records what it is told.
class MediaTakeTest : public MediaServiceTest {
protected:
    class Host final : public MediaTakeHost {
    public:
        void programShowsMedia() override { ++shown; }
        void warn(const std::string& title, const std::string& detail) override { warnings.push_back(title + ": " + detail); }
        int shown = 0;
        std::vector<std::string> warnings;
    };

    void SetUp() override {
        MediaServiceTest::SetUp();
        if (IsSkipped()) return;
        take = std::make_unique<MediaTake>(MediaTake::Environment{&executor, &scheduler, &clock, service.get(),
                                                                  &settings, programBus, &host});
    }
    void TearDown() override {
        if (take) take->shutdown();
        MediaServiceTest::TearDown();
    }
    /// Item `item` of `playlist` cued in the preview, as the model cues it.
    void preview(const MediaPlaylist& playlist, int item, const std::string& name) {
        settings.document = {playlist};
        settings.cue = MediaCue{playlist.items[size_t(item)].assetID, playlist.id, item, name, false};
        service->cueInPreview(playlist, item);
        run(0.1);
    }
    /// The players' queues and the main thread run until nothing is left on them.
    void settle() {
        for (int pass = 0; pass < 3; ++pass) {
            service->previewPlayer()->drain();
            service->programPlayer()->drain();
            executor.drain();
        }
    }

    ManualScheduler scheduler;
    Host host;
    std::unique_ptr<MediaTake> take;
};

TEST_F(MediaTakeTest, ThePreviewedItemGoesToProgramAtItsPositionOnTheFirstPicture) {
    struct Case {
        const char* name;
        std::filesystem::path file;
        double seconds;
    };
    const Case cases[] = {{"59.94", media->h264_5994, 3}, {"29.97", media->prores, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programBus->switchTo(ProgramSource::live);
        const Uuid asset = addAsset(c.file, c.seconds, c.name);
        const MediaPlaylist playlist = playlistOf(std::string("Show ") + c.name, {asset});
        preview(playlist, 0, c.name);
        service->previewSeek(1.0);
        run(0.1);
        const int shown = host.shown;

        take->start();
        ASSERT_TRUE(take->pending());
        const Uuid id = *take->pending();
        // A second take while one is on its way does nothing.
        take->start();
        EXPECT_EQ(take->pending(), id);
        settle();
        run(0.2);
        settle();

        EXPECT_FALSE(take->pending());
        EXPECT_EQ(scheduler.pending(), 0u);
        EXPECT_EQ(host.shown, shown + 1);
        EXPECT_TRUE(host.warnings.empty());
        EXPECT_EQ(programBus->current(), ProgramSource::media);
        const auto [status, position] = service->programPlayer()->statusAndSeconds();
        EXPECT_EQ(status.assetID, asset);
        EXPECT_TRUE(status.isPlaying);
        EXPECT_NEAR(position, 1.0, 0.1);
        // The taken item leaves the preview; the library marks it used.
        EXPECT_FALSE(settings.cue);
        EXPECT_TRUE(service->library().assetsByID().at(asset).lastUsed);
    }
}

TEST_F(MediaTakeTest, ACancelledOrShutDownTakeNeverActs) {
    const Uuid asset = addAsset(media->prores, 2, "Clip");
    const MediaPlaylist playlist = playlistOf("Show", {asset});
    programBus->switchTo(ProgramSource::live);

    // Cancelled before the preview's position came back: the Program player is never asked.
    preview(playlist, 0, "Clip");
    take->start();
    take->cancel();
    settle();
    run(0.2);
    settle();
    EXPECT_FALSE(service->programPlayer()->status().assetID);

    // Cancelled while the Program player loads: it keeps the item, paused; nothing else follows.
    take->start();
    settle();
    ASSERT_TRUE(take->pending());
    EXPECT_EQ(scheduler.pending(), 1u);
    take->cancel();
    EXPECT_EQ(scheduler.pending(), 0u);
    run(0.2);
    settle();
    scheduler.advance(MediaTake::wait);
    EXPECT_EQ(service->programPlayer()->status().assetID, asset);
    EXPECT_FALSE(service->programPlayer()->status().isPlaying);

    // Shut down while loading: the first picture and the time limit find nothing to do.
    take->start();
    settle();
    ASSERT_TRUE(take->pending());
    take->shutdown();
    take->shutdown();
    EXPECT_EQ(scheduler.pending(), 0u);
    run(0.2);
    settle();
    scheduler.advance(MediaTake::wait);
    EXPECT_EQ(host.shown, 0);
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(programBus->current(), ProgramSource::live);
    EXPECT_FALSE(service->programPlayer()->status().isPlaying);
}

}  // namespace
}  // namespace velmorant
