// One 20 Hz clock tick over the whole delay band (the clocks and figure work out their texts and
// repaint alone) beside a bare widget painting the same three clock texts; and a full render of
// the band into an image beside filling an image of the same size. Offscreen, over the tests'
// model, with the delay running 30 s behind at 25 fps.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "capture/TimeFormatter.h"
#include "settings/AppSettings.h"
#include "ui/delay/BracketBand.h"
#include "ui/kit/model/Fonts.h"

namespace velmorant {
namespace {

void runDelay(AppState& state) {
    state.settings().programDelayEnabled.set(true);
    state.settings().programDelaySeconds.set(30);
    state.engine.mutate([](EngineStatus& s) {
        s.frameRate = FrameRate(1, 25);
        s.hasFrames = true;
        s.seriesID = Uuid::random();
    });
    state.programDelay.mutate([](ProgramDelayStatus& s) {
        s.state = ProgramDelayState::onAir();
        s.programFrame = 1000;
        s.safety = SafetyLevel::safe;
    });
    ClocksSnapshot clocks = state.clocks.snapshot();
    clocks.delayFrames = 750;
    clocks.programFrame = 1000;
    clocks.programLiveFrame = clocks.liveFrame = 1750;
    clocks.oldestFrame = 0;
    clocks.liveDate = Date{} + std::chrono::hours(400000);
    clocks.programDate = *clocks.liveDate - std::chrono::seconds(30);
    state.clocks.apply(clocks);
}

// 50 ms later: every clock moves, the delay by a frame now and then.
void tick(AppState& state, int step) {
    ClocksSnapshot clocks = state.clocks.snapshot();
    *clocks.liveDate += std::chrono::milliseconds(50);
    *clocks.programDate += std::chrono::milliseconds(50);
    clocks.delayFrames = 750 + (step % 4 ? 0 : 1);
    clocks.programLiveFrame = clocks.liveFrame = *clocks.programFrame + clocks.delayFrames;
    state.clocks.apply(clocks);
}

void BM_BracketBand_clockTick(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    runDelay(*model);
    BracketBand band(*model);
    band.resize(1280, band.sizeHint().height());
    band.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : bench) {
        tick(*model, ++step);
        // One paint pass, as the window draws a frame: only what changed repaints.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BracketBand_clockTick)->Unit(benchmark::kMicrosecond);

// The three clock texts painted by a widget that is handed them.
class BareClocks : public QWidget {
public:
    QString texts[3];

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font_);
        for (int i = 0; i < 3; ++i) painter.drawText(QRect(i * 200, 0, 200, height()), Qt::AlignCenter, texts[i]);
    }

private:
    QFont font_ = Fonts::text(17, QFont::DemiBold);
};

void BM_BareClockTexts_clockTick(benchmark::State& bench) {
    test::offscreenApplication();
    BareClocks bare;
    bare.resize(600, 30);
    bare.show();
    QApplication::processEvents();
    Date now = Date{} + std::chrono::hours(400000);
    for (auto _ : bench) {
        now += std::chrono::milliseconds(50);
        bare.texts[0] = QString::fromStdString(TimeFormatter::clockWithTenths(now));
        bare.texts[1] = QString::fromStdString(TimeFormatter::clockWithTenths(now - std::chrono::seconds(30)));
        bare.texts[2] = "30.0 s";
        bare.repaint();
    }
}
BENCHMARK(BM_BareClockTexts_clockTick)->Unit(benchmark::kMicrosecond);

void BM_BracketBand_render(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    runDelay(*model);
    BracketBand band(*model);
    band.resize(1280, 60);
    QImage image(band.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) band.render(&image);
}
BENCHMARK(BM_BracketBand_render)->Unit(benchmark::kMicrosecond);

void BM_QImage_fill(benchmark::State& bench) {
    QImage image(1280, 60, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) image.fill(Qt::gray);
}
BENCHMARK(BM_QImage_fill)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
