// The video surface draws a store's picture at the screen's refresh, only when something new
// arrived or its size changed, letterboxed, and black where there is nothing to show; its
// worker draws off the main thread and shows the newest picture, never an older one after it.
#include <algorithm>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QTest>

#include "base/HostTime.h"

#include "DrawnSurface.h"
#include "VideoPictures.h"
#include "ViewTestSupport.h"
#include "ui/stage/VideoSurfaceHost.h"
#include "ui/stage/VideoSurfaceView.h"

namespace velmorant {
namespace {

using test::drawn;
using test::level;

// The surface tests publish pictures into a VideoFrameStore, give the view a refresh through
// drawn(), which tells whether it drew, and read grey levels from a grab, so the pixels themselves
// are checked. Most of them share a fixture that lets a view draw without being shown; the
// occlusion test builds its own view because it needs the pause. The burst test calls tick()
// directly, so publishing can outrun the worker. The host tests check which store a channel leads
// to, and the placeholder that stands in for the surface in a snapshot run.
QImage grab(VideoSurfaceView& view) { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A view drawing while its window is hidden, as the full-screen output does.
struct SurfaceFixture {
    // The view holds a pointer to the store, so the store is declared first: members are destroyed
    // in reverse order and the view goes before what it points at.
    VideoFrameStore store;
    VideoSurfaceView view;
    SurfaceFixture(int width, int height) {
        // Left on, this would make every draw here wait, since the window is never shown and so
        // counts as occluded.
        view.pausesWhenOccluded = false;
        view.setStore(&store);
        view.resize(width, height);
    }
};

TEST(VideoSurfaceView, DrawsOnlyWhenTheSequenceOrTheSizeChanged) {
    SurfaceFixture f(320, 180);
    EXPECT_TRUE(drawn(f.view)) << "a new view draws once, black for an empty store";
    EXPECT_LT(level(grab(f.view), 160, 90), 5);
    EXPECT_FALSE(drawn(f.view)) << "nothing new: nothing drawn";

    // Both publishes come before a refresh, so the view has one draw for two sequence numbers. A
    // level above 240 can only be the white one.
    f.store.publish(test::greyFrame(320, 180));
    f.store.publish(test::whiteFrame(320, 180));
    EXPECT_TRUE(drawn(f.view));
    EXPECT_GT(level(grab(f.view), 160, 90), 240) << "of two publishes between refreshes, the second shows";
    EXPECT_FALSE(drawn(f.view));

    // Nothing is published here, so the sequence stands still and the size alone has to cause the
    // draw.
    f.view.resize(640, 360);
    EXPECT_TRUE(drawn(f.view)) << "a new size redraws the same picture";
    EXPECT_GT(level(grab(f.view), 320, 180), 240);

    // The flag works once: the draw it forces also clears it, or each later refresh would draw
    // again.
    f.view.needsRedraw = true;
    EXPECT_TRUE(drawn(f.view)) << "a forced redraw draws an unchanged sequence";
    EXPECT_FALSE(f.view.needsRedraw);

    f.store.publish(std::nullopt);
    EXPECT_TRUE(drawn(f.view));
    EXPECT_LT(level(grab(f.view), 320, 180), 5) << "publishing none clears the picture to black";
}

TEST(VideoSurfaceView, ABurstShowsTheNewestPictureAndNeverAnOlderOneAfterIt) {
    SurfaceFixture f(480, 270);
    std::vector<uint64_t> shown;
    // Dark pictures at 59.94 and 29.97 come faster than they are drawn; the last is white.
    for (int i = 0; i < 40; ++i) {
        // Luma runs from 20 to 58 with neutral chroma for the first 39 pictures, so a bright grab
        // can only come from the last. Odd and even pictures alternate in rate, so consecutive
        // pictures differ in format as well.
        f.store.publish(i == 39 ? test::whiteFrame(1920, 1080, 29.97)
                                : test::flatUYVYFrame(1920, 1080, uint8_t(20 + i), 128, 128, i % 2 ? 29.97 : 59.94));
        // The loop does not wait for the worker, so new pictures arrive while an earlier one is
        // still being drawn.
        f.view.tick();
        QCoreApplication::processEvents();
        // Until a first picture has been shown there is no sequence worth recording.
        if (f.view.picturesShown() > 0) shown.push_back(f.view.shownSequence());
    }
    // The last picture may still be with the worker when the loop ends; comparing sequences before
    // it is idle would be a race.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.view.isDrawing(); }, 20000));
    EXPECT_EQ(f.view.shownSequence(), f.store.sequence()) << "the newest picture shows";
    EXPECT_GT(level(grab(f.view), 240, 135), 240);
    // Equal neighbours pass, since one picture may stay up over several rounds; only a step
    // backwards fails.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "never an older picture after a newer one";
    EXPECT_LE(f.view.picturesShown(), 41u);
    EXPECT_FALSE(drawn(f.view)) << "no older picture was left waiting";
    EXPECT_GT(level(grab(f.view), 240, 135), 240);
}

TEST(VideoSurfaceView, FitsThePictureWithItsAspectKept) {
    struct Case {
        const char* what;
        int viewWidth, viewHeight, pictureWidth, pictureHeight;
        // Two sample points: bar must be black and picture white. A negative bar means the picture
        // leaves no bar to sample.
        QPoint bar, picture;
    };
    // 1920x1080 in a 400 square becomes 400x225, leaving 87.5 above and below, so y = 10 is bar.
    // 720x540 in 640x360 becomes 480x360 with 80 at each side, so x = 10 is bar. 1280x720 scales
    // to exactly 320x180, so even (2, 2) is picture.
    const Case cases[] = {
        {"16:9 in a square: letterboxed", 400, 400, 1920, 1080, {200, 10}, {200, 200}},
        {"4:3 in 16:9: pillarboxed", 640, 360, 720, 540, {10, 180}, {320, 180}},
        {"the same aspect fills the view", 320, 180, 1280, 720, {-1, -1}, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SurfaceFixture f(c.viewWidth, c.viewHeight);
        f.store.publish(test::whiteFrame(c.pictureWidth, c.pictureHeight, 29.97));
        ASSERT_TRUE(drawn(f.view));
        const QImage image = grab(f.view);
        if (c.bar.x() >= 0) EXPECT_LT(level(image, c.bar.x(), c.bar.y()), 5);
        EXPECT_GT(level(image, c.picture.x(), c.picture.y()), 240);
    }
}

TEST(VideoSurfaceView, APictureWithoutAConversionShowsBlack) {
    SurfaceFixture f(320, 180);
    // White goes up first, so the black read later shows that the old picture was replaced and not
    // just that nothing was ever drawn.
    f.store.publish(test::whiteFrame(320, 180));
    ASSERT_TRUE(drawn(f.view));
    f.store.publish(test::unconvertibleFrame(320, 180));
    EXPECT_TRUE(drawn(f.view));
    EXPECT_LT(level(grab(f.view), 160, 90), 5);
}

TEST(VideoSurfaceView, AnOccludedViewWaitsAndRedrawsWhenShown) {
    // The fixture turns the pause off, so this test makes its own pair, again with the store
    // first.
    VideoFrameStore store;
    VideoSurfaceView view;  // pauses while occluded, as monitors do
    view.setStore(&store);
    view.resize(160, 90);
    store.publish(test::whiteFrame(160, 90));
    // Cleared by hand, so that finding it set below proves the skipped refresh set it.
    view.needsRedraw = false;
    EXPECT_TRUE(view.isOccluded()) << "a window never shown is not exposed";
    EXPECT_FALSE(drawn(view));
    EXPECT_TRUE(view.needsRedraw) << "the next visible refresh is forced";

    view.show();
    // Exposure arrives from the window system some time after show() returns, so the test has to
    // wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.isRefreshing()) << "a shown view refreshes";
    // The interval is in whole milliseconds, rounded: a 60 Hz screen gives 1000 / 60 = 16.67, so
    // 17.
    EXPECT_EQ(view.refreshInterval(), int(std::lround(1000.0 / view.screen()->refreshRate())));
    EXPECT_TRUE(drawn(view));
    EXPECT_GT(level(grab(view), 80, 45), 240);
    view.hide();
    EXPECT_FALSE(view.isRefreshing()) << "a hidden view stops refreshing";
}

TEST(VideoSurfaceView, ReportsTheLatencyOfEachNewPicture) {
    SurfaceFixture f(160, 90);
    std::vector<double> latencies;
    auto reported = f.view.connectFrameDrawn([&](double milliseconds) { latencies.push_back(milliseconds); });
    // Uses up the new view's first, black draw, so that the later ones concern the published
    // picture alone.
    drawn(f.view);
    EXPECT_TRUE(latencies.empty()) << "black for an empty store is no picture";
    auto frame = test::whiteFrame(160, 90);
    // The picture is stamped 40 ms in the past, so its latency is at least 40 however fast the
    // draw is. The upper bound is wide to allow for a slow machine.
    frame.hostTime = HostTime::toMediaTime(HostTime::now() - HostTime::fromSeconds(0.040));
    f.store.publish(frame);
    drawn(f.view);
    drawn(f.view);
    ASSERT_EQ(latencies.size(), 1u) << "an unchanged picture is not reported again";
    EXPECT_GE(latencies[0], 40.0);
    EXPECT_LT(latencies[0], 5000.0);
}

TEST(VideoSurfaceHost, ShowsTheStoreOfItsChannel) {
    test::FakeAppState state;
    struct Case {
        MonitorChannel channel;
        VideoFrameStore* store;
    };
    const Case cases[] = {
        {MonitorChannel::program, &state->programMonitorFrameStore},
        {MonitorChannel::live, &state->liveFrameStore},
        {MonitorChannel::replay, &state->replayFrameStore},
        {MonitorChannel::review, &state->reviewFrameStore},
        {MonitorChannel::onAir, &state->onAirFrameStore},
        {MonitorChannel::mediaPreview, &state->mediaPreviewFrameStore},
        {MonitorChannel::switcherPreview, &state->previewBusFrameStore},
    };
    // The host starts on live and the table starts with program, so the first row is a real change
    // of store, as is each row after it.
    VideoSurfaceHost host(monitorPictures(*state), MonitorChannel::live, false);
    EXPECT_EQ(host.surface()->store(), &state->liveFrameStore);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.channel)));
        host.setChannel(c.channel);
        EXPECT_EQ(host.surface()->store(), c.store);
        EXPECT_TRUE(host.surface()->needsRedraw);
        // Reset by hand, because no draw happens here to clear it before the same channel is set
        // again.
        host.surface()->needsRedraw = false;
        host.setChannel(c.channel);
        EXPECT_FALSE(host.surface()->needsRedraw) << "the same store forces nothing";
    }
}

TEST(VideoSurfaceHost, ASnapshotRunShowsAPlaceholder) {
    test::FakeAppState state;
    VideoSurfaceHost host(monitorPictures(*state), MonitorChannel::live, true);
    EXPECT_EQ(host.surface(), nullptr);
    host.resize(200, 100);
    const QImage image = host.grab().toImage();
    // A pixel close to the corner stands for the bare fill, with a small tolerance for colour
    // conversion.
    EXPECT_TRUE(test::near(QColor(image.pixel(3, 3)), QColor("#1B2A1B"), 2));

    struct Case {
        MonitorChannel channel;
        const char* fill;
        const char* caption;
    };
    // Live alone has the green fill, and program and onAir share one caption.
    const Case cases[] = {
        {MonitorChannel::live, "#1B2A1B", "LIVE VIDEO"},
        {MonitorChannel::mediaPreview, "#1B1B2A", "MEDIA PREVIEW"},
        {MonitorChannel::switcherPreview, "#1B1B2A", "SWITCHER PREVIEW"},
        {MonitorChannel::program, "#1B1B2A", "PROGRAM VIDEO"},
        {MonitorChannel::onAir, "#1B1B2A", "PROGRAM VIDEO"},
    };
    for (const auto& c : cases) {
        const auto look = VideoSurfaceHost::placeholderFor(c.channel);
        EXPECT_EQ(look.fill, QColor(c.fill));
        EXPECT_STREQ(look.caption, c.caption);
    }
}

TEST(VideoSurfaceHost, ThePlaceholderCaptionIsTheDimTextOfTheAppearance) {
    // The caption is the theme's dimmed text of the window's appearance: light ink on the dark
    // fill in the dark appearance, dark ink in the light one.
    struct Case {
        const char* name;
        QColor window;
        bool lightCaption;
    } cases[] = {{"dark", QColor(30, 30, 30), true}, {"light", QColor(236, 236, 236), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeAppState state;
        VideoSurfaceHost host(monitorPictures(*state), MonitorChannel::program, true);
        QPalette palette;
        // The window colour is all that differs between the two cases, so it decides the
        // appearance.
        palette.setColor(QPalette::Window, c.window);
        host.setPalette(palette);
        host.resize(240, 100);
        const QImage image = host.grab().toImage();
        // The whole image is scanned because where the glyphs fall depends on the font.
        int brightest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) brightest = std::max(brightest, qGray(image.pixel(x, y)));
        // The fill is #1B1B2A (grey about 28); the dark appearance's caption blends to about 90,
        // the light one's to under 45.
        if (c.lightCaption) {
            // 70 lies well above the fill's 28 and below the caption's 90, so the fill alone
            // cannot pass.
            EXPECT_GT(brightest, 70);
        } else {
            EXPECT_LT(brightest, 50);
        }
    }
}

}  // namespace
}  // namespace velmorant
