#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FakeMediaInputDevice.h"
#include "Pictures.h"
#include "program/CpuProgramOverlays.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {

// Draws a title as an opaque bar across the middle third of the picture, colour by accent.
class FakeTitleRenderer final : public TitleRenderer {
public:
    PixelBufferRef image(const TitleContent& title, int width, int height) const override {
        ++calls;
        if (width <= 0 || height <= 0) return nullptr;
        auto picture = solid(width, height, {0, 0, 0, 0});
        const Bgra bar = title.accent == TitleAccent::red ? Bgra{0, 0, 255, 255} : Bgra{255, 0, 0, 255};
        for (int y = height / 3; y < 2 * height / 3; ++y)
            for (int x = 0; x < width; ++x) std::memcpy(picture->data() + picture->stride() * size_t(y) + 4 * x, bar.data(), 4);
        return picture;
    }
    mutable std::atomic<int> calls{0};
};

ProgramFrame overlayProgramFrame(PixelBufferRef buffer) {
    ProgramFrame f;
    f.format.width = buffer->width();
    f.format.height = buffer->height();
    f.format.pixelFormat = *capturePixelFormatFromCV(uint32_t(buffer->format()));
    f.pixelBuffer = std::move(buffer);
    f.frameIndex = 3;
    f.presentedAt = 1.5;
    return f;
}

const Bgra grey{100, 100, 100, 255};

class Overlays : public testing::Test {
protected:
    TestHostClock clock{10'000'000'000};
    std::shared_ptr<FakeTitleRenderer> titles = std::make_shared<FakeTitleRenderer>();
    std::shared_ptr<CpuProgramOverlays> overlays = CpuProgramOverlays::make(titles, clock);

    void advance(double seconds) {
        clock.advance(HostTime::fromSeconds(seconds));
        overlays->drainDeferredWork();
    }
    CpuProgramOverlays::Layer still(int w, int h, Bgra colour) { return CpuProgramOverlays::ImageLayer{solid(w, h, colour)}; }
};

}  // namespace

TEST_F(Overlays, WithNothingVisibleThePictureIsReturnedAsItIs) {
    auto frame = overlayProgramFrame(solid(64, 36, grey));
    auto out = overlays->apply(frame);
    EXPECT_EQ(out.pixelBuffer, frame.pixelBuffer);
    EXPECT_FALSE(out.isComposited);
    EXPECT_EQ(out.presentedAt, 1.5);
    // A channel that is on without a layer, or a layer on a channel that is off, shows nothing.
    overlays->animate(1, 1, 0);
    overlays->setLayer(2, still(64, 36, {0, 0, 255, 255}));
    EXPECT_EQ(overlays->apply(frame).pixelBuffer, frame.pixelBuffer);
    // A 4:2:2 picture stays 4:2:2.
    auto yuv = overlayProgramFrame(barsPicture(PixelFormat::uyvy422, 64, 36, bars75()));
    EXPECT_EQ(overlays->apply(yuv).pixelBuffer, yuv.pixelBuffer);
}

TEST_F(Overlays, FadesRampFromWhereTheyStand) {
    overlays->animate(1, 1, 0.5);
    EXPECT_TRUE(overlays->isOn(1));
    EXPECT_TRUE(overlays->isAnimating());
    advance(0.25);
    EXPECT_DOUBLE_EQ(overlays->channel(1)->opacity(HostTime::toSeconds(clock.now())), 0.5);
    overlays->animate(1, 0, 0.5);
    auto channel = *overlays->channel(1);
    EXPECT_DOUBLE_EQ(channel.from, 0.5);
    EXPECT_DOUBLE_EQ(channel.duration, 0.25);
    EXPECT_FALSE(overlays->isOn(1));
    advance(0.125);
    EXPECT_NEAR(overlays->channel(1)->opacity(HostTime::toSeconds(clock.now())), 0.25, 1e-9);
    advance(0.2);
    EXPECT_FALSE(overlays->isAnimating());
    // A negative fade switches at once.
    overlays->animate(3, 1, -2);
    EXPECT_DOUBLE_EQ(overlays->channel(3)->opacity(HostTime::toSeconds(clock.now())), 1);
    EXPECT_FALSE(overlays->isAnimating());
    EXPECT_EQ(overlays->onAir(), (std::set<int>{3}));
}

TEST_F(Overlays, NearlyInvisibleLayersAreSkippedAndNearlyOpaqueOnesDrawnAsTheyAre) {
    auto frame = overlayProgramFrame(solid(32, 18, grey));
    overlays->setLayer(1, still(32, 18, {0, 0, 200, 200}));
    overlays->animate(1, 0.0005, 0);
    EXPECT_EQ(overlays->apply(frame).pixelBuffer, frame.pixelBuffer);
    overlays->animate(1, 0.9995, 0);
    auto out = overlays->apply(frame);
    EXPECT_TRUE(out.isComposited);
    // src + dst × (1 − 200/255), with no opacity scaling of the overlay.
    EXPECT_EQ(pixelAt(*out.pixelBuffer, 5, 5), (Bgra{22, 22, 222, 255}));
    overlays->animate(1, 0.5, 0);
    EXPECT_LE(difference(pixelAt(*overlays->apply(frame).pixelBuffer, 5, 5), {61, 61, 161, 255}), 1);
}

TEST_F(Overlays, HigherChannelsLieOnTopAndTheResultIsANewBgraPicture) {
    auto frame = overlayProgramFrame(solid(40, 20, grey));
    overlays->setLayer(2, still(40, 20, {0, 255, 0, 255}));
    overlays->setLayer(1, still(40, 20, {255, 0, 0, 255}));
    overlays->animate(1, 1, 0);
    overlays->animate(2, 1, 0);
    auto out = overlays->apply(frame);
    EXPECT_NE(out.pixelBuffer, frame.pixelBuffer);
    EXPECT_EQ(pixelAt(*out.pixelBuffer, 10, 10), (Bgra{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(*frame.pixelBuffer, 10, 10), grey);  // the source is untouched
    EXPECT_EQ(out.format.pixelFormat, CapturePixelFormat::bgra8);
    EXPECT_TRUE(out.isComposited);
    EXPECT_FALSE(out.presentedAt);
    EXPECT_EQ(out.frameIndex, 3);

    // A 4:2:2 Program picture with an overlay comes out as BGRA.
    auto yuv = overlayProgramFrame(barsPicture(PixelFormat::uyvy422, 40, 20, bars75()));
    overlays->setLayer(2, CpuProgramOverlays::ImageLayer{solid(40, 20, {0, 0, 0, 0})});
    overlays->setLayer(1, CpuProgramOverlays::ImageLayer{solid(40, 20, {0, 0, 0, 0})});
    auto converted = overlays->apply(yuv);
    EXPECT_EQ(converted.format.pixelFormat, CapturePixelFormat::bgra8);
    EXPECT_EQ(converted.pixelBuffer->format(), PixelFormat::bgra);
    EXPECT_LE(difference(pixelAt(*converted.pixelBuffer, 2, 2), {191, 191, 191, 255}), 2);
}

TEST_F(Overlays, StillsAreFittedIntoTheProgramPicture) {
    auto frame = overlayProgramFrame(solid(1920, 1080, grey));
    overlays->setLayer(1, still(1280, 720, {0, 0, 255, 255}));
    overlays->animate(1, 1, 0);
    auto full = overlays->apply(frame);
    for (auto [x, y] : {std::pair{0, 0}, {1919, 1079}, {960, 540}}) EXPECT_EQ(pixelAt(*full.pixelBuffer, x, y), (Bgra{0, 0, 255, 255}));

    overlays->setLayer(1, still(1080, 1080, {0, 0, 255, 255}));
    auto square = overlays->apply(frame);
    EXPECT_EQ(pixelAt(*square.pixelBuffer, 419, 540), grey);
    EXPECT_EQ(pixelAt(*square.pixelBuffer, 420, 540), (Bgra{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*square.pixelBuffer, 1499, 540), (Bgra{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*square.pixelBuffer, 1500, 540), grey);
}

TEST_F(Overlays, TitlesAreDrawnOnceForEachContentAndSize) {
    overlays->setLayer(1, TitleContent{TitleTemplate::lowerThird, "Anna", "", TitleAccent::red});
    overlays->animate(1, 1, 0);
    auto frame = overlayProgramFrame(solid(96, 54, grey));
    for (int i = 0; i < 5; ++i) overlays->apply(frame);
    EXPECT_EQ(titles->calls.load(), 1);
    EXPECT_EQ(pixelAt(*overlays->apply(frame).pixelBuffer, 10, 27), (Bgra{0, 0, 255, 255}));
    // Another accent is another title, even with the same lines.
    overlays->setLayer(1, TitleContent{TitleTemplate::lowerThird, "Anna", "", TitleAccent::blue});
    EXPECT_EQ(pixelAt(*overlays->apply(frame).pixelBuffer, 10, 27), (Bgra{255, 0, 0, 255}));
    overlays->apply(overlayProgramFrame(solid(64, 36, grey)));
    EXPECT_EQ(titles->calls.load(), 3);
    // The cache starts over rather than growing past 17 entries.
    for (int i = 0; i < 40; ++i) {
        overlays->setLayer(1, TitleContent{TitleTemplate::centre, std::to_string(i), "", TitleAccent::blue});
        overlays->apply(frame);
        EXPECT_LE(overlays->cachedTitleCount(), 17u);
    }
    // Output pools are kept for at most five picture sizes.
    for (int w = 20; w < 30; ++w) {
        overlays->apply(overlayProgramFrame(solid(w, 10, grey)));
        EXPECT_LE(overlays->poolCount(), 5u);
    }
}

TEST_F(Overlays, AVideoOverlayPlaysWhileOnAndPausesAfterItsFadeOut) {
    auto device = std::make_shared<FakeMediaInputDevice>();
    auto video = OverlayVideo::make(device);
    EXPECT_EQ(device->starts.load(), 1);
    overlays->setLayer(1, video);
    overlays->animate(1, 1, 0.5);
    EXPECT_EQ(device->shows.load(), 1);
    // Nothing to draw before the first picture; the first one arriving while shown plays it.
    auto frame = overlayProgramFrame(solid(64, 36, grey));
    EXPECT_EQ(overlays->apply(frame).pixelBuffer, frame.pixelBuffer);
    device->deliver(solid(32, 18, {0, 200, 0, 255}), CaptureFormat{});
    EXPECT_EQ(device->shows.load(), 2);
    device->deliver(solid(32, 18, {0, 200, 0, 255}), CaptureFormat{});
    EXPECT_EQ(device->shows.load(), 2);
    advance(0.5);
    EXPECT_EQ(pixelAt(*overlays->apply(frame).pixelBuffer, 63, 35), (Bgra{0, 200, 0, 255}));

    // Off and on again before fade + 0.05 s: the deferred pause finds it on and keeps playing.
    overlays->animate(1, 0, 0.5);
    advance(0.3);
    overlays->animate(1, 1, 0.5);
    advance(1);
    EXPECT_EQ(device->hides.load(), 0);
    EXPECT_TRUE(video->shown());

    // Off and left off: paused once the fade and 0.05 s have passed.
    overlays->animate(1, 0, 0.5);
    advance(0.54);
    EXPECT_EQ(device->hides.load(), 0);
    advance(0.02);
    EXPECT_EQ(device->hides.load(), 1);
    EXPECT_FALSE(video->shown());

    // Stopping all stops the device and keeps the layer; replacing the layer stops it too.
    const int stops = device->stops.load();
    overlays->stopAll();
    EXPECT_EQ(device->stops.load(), stops + 1);
    EXPECT_TRUE(overlays->channel(1)->layer);
    overlays->setLayer(1, std::nullopt);
    EXPECT_EQ(device->stops.load(), stops + 2);
}

TEST_F(Overlays, AVideoLayerSetOnAChannelThatIsOnIsShownAtOnce) {
    overlays->animate(2, 1, 0);
    auto device = std::make_shared<FakeMediaInputDevice>();
    overlays->setLayer(2, OverlayVideo::make(device));
    EXPECT_EQ(device->shows.load(), 1);
    // A 4:2:2 video picture is converted before it is drawn.
    device->deliver(barsPicture(PixelFormat::uyvy422, 64, 36, bars75()), CaptureFormat{});
    auto out = overlays->apply(overlayProgramFrame(solid(64, 36, grey)));
    EXPECT_LE(difference(pixelAt(*out.pixelBuffer, 2, 2), {191, 191, 191, 255}), 2);
}

TEST_F(Overlays, TwoThreadsMayApplyAtOnce) {
    overlays->setLayer(1, TitleContent{TitleTemplate::lowerThird, "Anna", "", TitleAccent::red});
    overlays->animate(1, 1, 0);
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            auto frame = overlayProgramFrame(solid(96, 54, grey));
            for (int i = 0; i < 50; ++i) {
                auto out = overlays->apply(frame);
                good += pixelAt(*out.pixelBuffer, 10, 27) == Bgra{0, 0, 255, 255} && pixelAt(*out.pixelBuffer, 10, 2) == grey;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 100);
}
