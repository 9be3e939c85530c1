/*
 * Runs a `MediaInputDevice`, a playlist presented as a capture device, and checks what it delivers
 * and how it reacts to being shown or hidden. The fixture builds the device with a hand-set clock
 * and hand-fired ticks, so playback moves on only as `run` steps it. Pictures, sound, signal
 * changes and failures go to a `RecordingDelegate`, while position and play state are read from
 * the device's player. Calls such as `switcherWillShow` and `switcherDidHide` stand in for the
 * switcher and are followed by `run` to let them take effect.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceDelegate.h"
#include "capture/CaptureError.h"
#include "capture/CaptureFrame.h"
#include "media/MediaInputDevice.h"
#include "support/MediaTools.h"
#include "support/PlayerHarness.h"
#include "support/PlayerMedia.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

// Keeps what the device reports for later comparison. Each callback that records takes `mutex`,
// and a test must hold the same mutex while reading the lists.
class RecordingDelegate final : public CaptureDeviceDelegate {
public:
    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override {
        std::lock_guard lock(mutex);
        frames.push_back(frame);
    }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) override {
        std::lock_guard lock(mutex);
        audio.push_back(packet);
    }
    void signalDidChange(CaptureDevice&, const SignalStatus& status) override {
        std::lock_guard lock(mutex);
        signals.push_back(status);
    }
    void didDetectFormat(CaptureDevice&, const CaptureFormat&) override {}
    void didFail(CaptureDevice&, const CaptureError& error) override {
        std::lock_guard lock(mutex);
        // Only the detail text is kept, since that is what the failure test compares.
        failures.push_back(error.detail());
    }
    void didWarn(CaptureDevice&, const std::string&) override {}
    void captureDeviceWasRemoved(CaptureDevice&) override {}
    std::mutex mutex;
    std::vector<CaptureFrame> frames;
    std::vector<CaptureAudioPacket> audio;
    std::vector<SignalStatus> signals;
    std::vector<std::string> failures;
};

struct MediaInput : ::testing::Test {
    void SetUp() override {
        REQUIRE_TOOL("ffmpeg");
        media = test::playerMedia();
        ASSERT_TRUE(media);
    }
    // Registers the assets in the fixture's map and puts them in the playlist in list order. The
    // lookup passed to the device captures the fixture and reads the map when called, so assets
    // added later by another `make` are visible too.
    std::shared_ptr<MediaInputDevice> make(const std::vector<MediaAsset>& list, std::string name = "Clips") {
        MediaPlaylist playlist;
        for (const auto& a : list) {
            assets[a.id] = a;
            playlist.append(a.id);
        }
        MediaPlayer::Options options;
        options.clock = &clock;
        options.ticks = ticks;
        auto device = MediaInputDevice::create(source, std::move(name), playlist, [this] { return assets; }, options);
        device->setDelegate(delegate);
        return device;
    }
    void run(const std::shared_ptr<MediaInputDevice>& device, double seconds) {
        // Adding 0.5 rounds to the nearest whole tick, so a product that lands just below a whole
        // number does not lose one.
        for (int i = 0; i < int(seconds * MediaPlayer::ticksPerSecond + 0.5); ++i) {
            // Work queued by the test is finished at the old time before the clock moves. The
            // second drain completes what the tick set off before the next step begins.
            device->player()->drain();
            clock.advance(1'000'000'000 / MediaPlayer::ticksPerSecond);
            ticks->fire();
            device->player()->drain();
        }
    }
    std::pair<int, double> where(const std::shared_ptr<MediaInputDevice>& device) {
        // Draining first makes the position reflect commands issued just before. An index of -1
        // stands for no current item.
        device->player()->drain();
        const auto [status, seconds] = device->player()->statusAndSeconds();
        return {status.itemIndex.value_or(-1), seconds};
    }
    MediaAsset still(double seconds) { return test::assetFor(media->png, MediaKind::image, seconds); }

    const test::PlayerMedia* media = nullptr;
    TestHostClock clock;
    std::shared_ptr<test::ManualTicks> ticks = std::make_shared<test::ManualTicks>();
    std::map<Uuid, MediaAsset> assets;
    Uuid source = Uuid::random();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(MediaInput, DescribesItselfAndRefusesAnEmptyPlaylist) {
    auto device = make({});
    const CaptureDeviceInfo info = device->info();
    EXPECT_EQ(info.id.manufacturer, CaptureManufacturer::mock);
    EXPECT_EQ(info.id.persistentID, "media:" + source.toString());
    EXPECT_EQ(info.modelName, "Media");
    EXPECT_EQ(info.busName, "Media");
    EXPECT_EQ(info.inputs, std::vector<CaptureConnection>{CaptureConnection::virtual_});
    EXPECT_EQ(info.maxAudioChannels, 2);
    EXPECT_FALSE(info.supportsFormatDetection);
    EXPECT_EQ(device->player()->logName(), "Media Input");

    try {
        device->start(CaptureConfiguration{});
        // Reached only if `start` returns normally; it makes the test fail instead of passing
        // without having seen the error.
        FAIL() << "an empty playlist started";
    } catch (const CaptureError& error) {
        EXPECT_EQ(error.kind(), CaptureError::Kind::startFailed);
        EXPECT_EQ(error.detail(), "Missing from Media");
    }
    // After the refused start these calls must have no effect: the device is not capturing and the
    // player's status is still the default one.
    device->switcherWillShow();
    device->backToStart();
    run(device, 0.2);
    EXPECT_FALSE(device->isCapturing());
    EXPECT_EQ(device->player()->status(), MediaPlayerStatus{});
}

TEST_F(MediaInput, PassesPicturesAndSoundOnWithTheirOwnStreamTimes) {
    auto device = make({test::assetFor(media->h264_5994, MediaKind::video, 3)});
    device->start(CaptureConfiguration{});
    run(device, 0.1);
    device->switcherWillShow();
    run(device, 0.5);
    device->stop();
    // The second start continues the same stream: frame and sample times go on from where they
    // were, and no second signal change is reported.
    device->start(CaptureConfiguration{});
    run(device, 0.2);
    std::lock_guard lock(delegate->mutex);
    ASSERT_EQ(delegate->signals.size(), 1u);
    EXPECT_TRUE(delegate->signals[0].isLocked());
    ASSERT_GE(delegate->frames.size(), 20u);
    // Picture times count frames without a gap across the stop, so frame 20 is stamped 20/60 s
    // whatever its place in the clip.
    for (size_t i = 0; i < delegate->frames.size(); ++i)
        ASSERT_EQ(delegate->frames[i].streamTime, MediaTime::make(int64_t(i), 60)) << i;
    ASSERT_FALSE(delegate->audio.empty());
    int64_t counted = 0;
    for (const auto& packet : delegate->audio) {
        // Each packet starts where the previous ones end: if the first holds 800 sample frames,
        // the second must be stamped 800/48000 s.
        EXPECT_EQ(packet.streamTime, MediaTime::make(counted, 48000));
        counted += packet.frameCount;
    }
    EXPECT_EQ(device->activeFormat()->width, 64);
}

TEST_F(MediaInput, AutoPlayPlaysWhileShownAndReturnsToItsCuePoint) {
    auto device = make({still(7), still(7), still(7)});
    device->start(CaptureConfiguration{});
    // Started but not yet shown, so the player stays at the beginning while time passes.
    run(device, 0.1);
    EXPECT_EQ(where(device), (std::pair<int, double>{0, 0}));
    device->switcherWillShow();
    // Two stills of 7 s take 14 s, so after 15 s the third one, index 2, is showing.
    run(device, 15);
    EXPECT_EQ(where(device).first, 2);
    device->switcherDidHide();
    run(device, 0.1);
    EXPECT_EQ(where(device), (std::pair<int, double>{0, 0}));
    EXPECT_FALSE(device->player()->status().isPlaying);
    device->switcherWillShow();
    run(device, 1);
    EXPECT_TRUE(device->player()->status().isPlaying);
    EXPECT_NEAR(where(device).second, 1, 0.02);

    // Back to start while shown pauses at the beginning; hiding returns to the cue point taken
    // when it was shown.
    device->switcherDidHide();
    // Moved while hidden, so the next show takes 3 s into the first still as its cue point.
    device->player()->seek(3);
    run(device, 0.1);
    device->switcherWillShow();
    // 3 s + 5 s passes the 7 s still and lands in the second item, so going back to the start has
    // to change the item as well as the time.
    run(device, 5);
    device->backToStart();
    run(device, 0.1);
    EXPECT_EQ(where(device), (std::pair<int, double>{0, 0}));
    EXPECT_FALSE(device->player()->status().isPlaying);
    device->switcherDidHide();
    run(device, 0.1);
    EXPECT_EQ(where(device).first, 0);
    EXPECT_NEAR(where(device).second, 3, 0.02);

    // With auto play off, showing does not start playback, and hiding does not pause a player that
    // was started by hand.
    device->setAutoPlay(false);
    device->switcherWillShow();
    run(device, 1);
    EXPECT_FALSE(device->player()->status().isPlaying);
    device->player()->play();
    run(device, 1);
    device->switcherDidHide();
    run(device, 0.1);
    EXPECT_TRUE(device->player()->status().isPlaying);
}

TEST_F(MediaInput, APlaylistThatCannotPlayFailsOnce) {
    test::TemporaryFolder folder;
    // Neither file is created in the folder. Unlike an empty playlist, this one starts without
    // throwing, and the failure arrives later through the delegate.
    auto device = make({test::assetFor(folder.path() / "a.mov", MediaKind::video, 5, "A"),
                        test::assetFor(folder.path() / "b.mov", MediaKind::video, 5, "B")},
                       "Openers");
    device->start(CaptureConfiguration{});
    run(device, 0.5);
    std::lock_guard lock(delegate->mutex);
    // Two unplayable entries give one failure, worded with the device's name rather than with an
    // entry's.
    EXPECT_EQ(delegate->failures, std::vector<std::string>{"Can't play Openers"});
}

}  // namespace
}  // namespace velmorant
