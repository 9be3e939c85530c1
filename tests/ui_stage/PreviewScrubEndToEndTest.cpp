// The Preview scrub bar over the real model, engine coordinator and media preview player, on a
// 4 s 1080p59.94 H.264 file the ffmpeg command line writes at test start: a mouse drag to the
// middle leaves the player there, the dragged value holds until the (injected) 0.3 s timer
// fires and the slider then follows the player's clock, and a fast drag of 200 changes settles
// the player on the last one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "CoordinatorFixture.h"
#include "ViewTestSupport.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "ui/mixer/ModelMonitorOutputChooser.h"
#include "ui/stage/PreviewControls.h"
#include "ui/stage/ScrubHold.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

constexpr double frame = 1001.0 / 60000.0;

class ScrubOneShot final : public OneShotTimer {
public:
    void start(std::chrono::milliseconds, std::function<void()> fire) override { fire_ = std::move(fire); }
    void stop() override { fire_ = nullptr; }
    bool isActive() const override { return bool(fire_); }
    void fire() {
        if (auto f = std::move(fire_)) f();
    }

private:
    std::function<void()> fire_;
};

class PreviewScrubEndToEndTest : public test::CoordinatorFixture {
protected:
    MediaPlayer& preview() { return *coordinator->previewPlayer(); }
    /// One status publication of the coordinator (what fills the clocks).
    void publish() {
        scheduler.advance(EngineCoordinator::statusInterval);
        executor.drain();
    }
    bool settles(const std::function<bool()>& done) {
        return drainUntil([&] {
            publish();
            return done();
        });
    }
    /// Where on the slider's track `value` lies, in the slider's coordinates.
    static QPoint pointFor(QSlider& slider, int value) {
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = slider.orientation();
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = slider.sliderPosition();
        option.sliderValue = slider.value();
        const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
        const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
        const int span = groove.width() - handle.width();
        const int x = groove.x() + QStyle::sliderPositionFromValue(slider.minimum(), slider.maximum(), value, span) +
                      handle.width() / 2;
        return {x, handle.center().y()};
    }
};

TEST_F(PreviewScrubEndToEndTest, ADragSeeksThePlayerAndTheSliderReturnsToItsClock) {
    const auto file = folder.path() / "opener.mp4";
    test::commandOutput("ffmpeg -v error -nostdin -y -f lavfi -i testsrc=size=1920x1080:rate=60000/1001:duration=4 "
                        "-c:v libx264 -preset ultrafast -g 15 -pix_fmt yuv420p -threads 2 '" + file.string() + "' 2>&1");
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
    state->mediaPreviewCue.set(MediaCue{asset.id, list.id, 0, "Opener", false});
    coordinator->cueMediaInPreview(list, 0);
    ASSERT_TRUE(settles([&] { return state->mediaPreview().assetID == asset.id && state->mediaPreview().duration > 3.9; }));

    auto* timer = new ScrubOneShot;
    ScrubHold hold{std::unique_ptr<OneShotTimer>(timer)};
    PreviewScrubBar bar(*state, *state, state->mediaModel, state->clocks, hold,
                        std::make_unique<ModelMonitorOutputChooser>(*state, state->settings()), false);
    bar.resize(420, bar.sizeHint().height());
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSlider& slider = *bar.slider();
    ASSERT_GE(slider.maximum(), 3900);
    EXPECT_EQ(slider.value(), 0);

    // Drag the handle to the middle of the track with the mouse.
    const int middle = slider.maximum() / 2;
    const QPoint from = pointFor(slider, 0), to = pointFor(slider, middle);
    QTest::mousePress(&slider, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step) QTest::mouseMove(&slider, from + (to - from) * step / 10);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, to);
    ASSERT_TRUE(hold.value());
    const double dragged = *hold.value();
    EXPECT_NEAR(dragged, 2.0, frame) << "the drag ended at the middle";
    EXPECT_TRUE(timer->isActive());
    // The clocks read the player at each publication, so the player can reach the position
    // just after one: wait for both.
    ASSERT_TRUE(settles([&] {
        return std::abs(preview().statusAndSeconds().second - dragged) < 1e-6 &&
               std::abs(state->clocks.mediaPreviewPosition() - dragged) < 1e-6;
    }));
    EXPECT_NEAR(preview().statusAndSeconds().second, 2.0, frame);
    EXPECT_NEAR(state->clocks.mediaPreviewPosition(), 2.0, frame);

    // The player moves elsewhere; until the hold ends the slider keeps the dragged value.
    preview().seek(3.0);
    ASSERT_TRUE(settles([&] { return state->clocks.mediaPreviewPosition() == 3.0; }));
    EXPECT_EQ(slider.value(), int(dragged * 1000));
    timer->fire();
    EXPECT_FALSE(hold.value());
    EXPECT_EQ(slider.value(), 3000) << "the slider follows the player's clock";

    // A fast drag: every change seeks; the player settles on the last one.
    int changes = 0;
    Connection counted = hold.connect([&] { ++changes; });
    slider.setSliderDown(true);
    for (int i = 1; i <= 200; ++i) slider.setSliderPosition(i * 17);
    slider.setSliderDown(false);
    EXPECT_EQ(changes, 200);
    ASSERT_TRUE(settles([&] { return std::abs(preview().statusAndSeconds().second - 3.4) < 1e-6; }));
    timer->fire();
    ASSERT_TRUE(settles([&] { return slider.value() == 3400; }));
    EXPECT_NEAR(preview().statusAndSeconds().second, 3.4, frame);
}

}  // namespace
}  // namespace velmorant
