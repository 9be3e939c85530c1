// The deck's relayout on a window resize (the widget pass, beside the pure layout function), and
// the UI-thread time of one 59.94 Hz frame of four live surfaces (Preview, Live, Program and a
// picture-in-picture) at 1080p: every surface draws a new picture and the window repaints, once
// with three HUD chips over each surface and once bare. Offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "VideoPictures.h"
#include "settings/AppSettings.h"
#include "ui/deck/DeckSurface.h"
#include "ui/kit/TranslucentSurface.h"
#include "ui/stage/model/StageLayout.h"
#include "ui/stage/VideoSurfaceView.h"

namespace velmorant {
namespace {

void BM_DeckSurface_RelayoutOnResize(benchmark::State& state) {
    test::offscreenApplication();
    auto model = test::makeState();
    model->settings().defaults()->set(DeckStoredSizes::mixerPlacementKey, "docked");
    DeckSurface::Options options;
    options.placeholderPictures = true;
    DeckSurface deck(*model, options);
    deck.resize(1600, 900);
    deck.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        // Like a window edge dragged: a new size each time, across the compact width.
        const int width = 1100 + (step * 7) % 60, height = 880 + (step * 3) % 40;
        ++step;
        deck.resize(width, height);
    }
    state.counters["layouts_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_computeDeck(benchmark::State& state) {
    DeckMeasures measures;
    measures.bracketBandHeight = 36;
    measures.commandStripHeight = 44;
    measures.statusBarHeight = 28;
    measures.stageHeightForWidth = [](double width) {
        return stageHeightCap(width, StageLayout::automaticShare, false, 2, false).value_or(1e9);
    };
    DeckStoredSizes sizes;
    sizes.mixerPlacement = "docked";
    int step = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(computeDeck(1100 + (step++ % 60), 900, measures, sizes, {}));
    }
}

/// Four surfaces at the stage's places in a 1920 × 1080 window, optionally with chips over each.
struct FourSurfaces {
    QWidget window;
    VideoFrameStore stores[4];
    VideoSurfaceView* surfaces[4];
    QImage target{1920, 1080, QImage::Format_RGB32};

    explicit FourSurfaces(bool chips) {
        window.resize(1920, 1080);
        const QRect places[4] = {{16, 300, 620, 349}, {650, 300, 620, 349}, {1284, 300, 620, 349},
                                 {440, 530, 180, 101}};  // Preview, Live, Program, picture-in-picture
        const char* captions[3] = {"PREVIEW", "REPLAY 0.5\u00D7", "00:01:23;12"};
        for (int i = 0; i < 4; ++i) {
            surfaces[i] = new VideoSurfaceView(&window);
            surfaces[i]->pausesWhenOccluded = false;
            surfaces[i]->setStore(&stores[i]);
            surfaces[i]->setGeometry(places[i]);
            if (!chips) continue;
            for (int c = 0; c < 3; ++c) {
                HUDSurface* chip = hudChip(new QLabel(QString::fromUtf8(captions[c])), c != 0, std::nullopt, &window);
                chip->adjustSize();
                chip->move(places[i].topLeft() + QPoint(8, 8 + c * 26));
            }
        }
        window.show();
        QApplication::processEvents();
    }

    void frame(const DisplayFrame& picture) {
        for (int i = 0; i < 4; ++i) {
            stores[i].publish(picture);
            surfaces[i]->tick();
        }
        window.render(&target);  // the repaint the ticks asked for, chips and all
    }
};

void fourSurfaces(benchmark::State& state, bool chips) {
    test::offscreenApplication();
    FourSurfaces stage(chips);
    const DisplayFrame pictures[2] = {test::whiteFrame(1920, 1080, 59.94), test::greyFrame(1920, 1080, 59.94)};
    size_t n = 0;
    for (auto _ : state) stage.frame(pictures[n++ % 2]);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FourSurfaces_WithHudChips_1080p59_94(benchmark::State& state) { fourSurfaces(state, true); }
void BM_FourSurfaces_Bare_1080p59_94(benchmark::State& state) { fourSurfaces(state, false); }

BENCHMARK(BM_DeckSurface_RelayoutOnResize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_computeDeck)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FourSurfaces_WithHudChips_1080p59_94)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourSurfaces_Bare_1080p59_94)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
