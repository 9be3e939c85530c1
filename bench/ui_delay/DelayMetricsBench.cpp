// One 20 Hz clock tick through the delay's metrics line and distance bar (the figures copied
// from the model, the parts built and fitted, and both widgets repainted), beside a bare widget
// that paints the same text and bar from values handed to it. The views should stay within
// twice the bare widget's time and well under 1 ms per tick. Also the parts and fitting alone,
// and one paint of the bar. Offscreen, over the tests' model.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "settings/AppSettings.h"
#include "ui/delay/DelayMetricsViews.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

// A delay running 30 s behind at 25 fps, with footage buffered.
void runMetricsDelay(AppState& state) {
    state.settings().programDelayEnabled.set(true);
    state.settings().programDelaySeconds.set(30);
    state.engine.mutate([](EngineStatus& s) { s.frameRate = FrameRate(1, 25); });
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
    clocks.bufferHeldSeconds = 70;
    state.clocks.apply(clocks);
}

// The next tick: the delay moves by a frame either way and the buffer grows by a second, so the
// line's parts and the bar's fill change every time.
void metricsTick(AppState& state, int step) {
    ClocksSnapshot clocks = state.clocks.snapshot();
    clocks.delayFrames = 750 + (step % 2 ? 25 : 0);
    clocks.programLiveFrame = *clocks.programFrame + clocks.delayFrames;
    clocks.liveFrame = clocks.programLiveFrame;
    clocks.bufferHeldSeconds = 70 + step % 50;
    state.clocks.apply(clocks);
}

void BM_DelayMetricsLine_clockTick(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    runMetricsDelay(*model);
    QWidget row;
    auto* line = new DelayMetricsLine(delayMetricsFeed(*model), &row);
    auto* bar = new DelayDistanceBar(delayMetricsFeed(*model), &row);
    line->setGeometry(0, 0, 260, 16);
    bar->setGeometry(0, 20, 260, 9);
    row.resize(260, 30);
    row.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : bench) {
        metricsTick(*model, ++step);
        // One paint pass over the row, as the window draws a frame (the bare widget is one too).
        row.repaint();
    }
}
BENCHMARK(BM_DelayMetricsLine_clockTick)->Unit(benchmark::kMicrosecond);

// The same text and bar painted by a widget that is handed them.
class BareMetrics : public QWidget {
public:
    QString text;
    double filled = 0, minimum = 0, target = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font_);
        painter.drawText(QRect(0, 0, width(), 16), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawRoundedRect(QRectF(0, 22, width(), 5), 2.5, 2.5);
        painter.setBrush(Theme::program());
        painter.drawRoundedRect(QRectF(0, 22, filled * width(), 5), 2.5, 2.5);
        painter.fillRect(QRectF(minimum * width() - 1, 20, 2, 9), Theme::caution());
        painter.fillRect(QRectF(target * width() - 1, 20, 2, 9), Qt::white);
    }

private:
    QFont font_ = Fonts::caption();
};

void BM_BareMetricsWidget_clockTick(benchmark::State& bench) {
    test::offscreenApplication();
    BareMetrics bare;
    bare.resize(260, 30);
    bare.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : bench) {
        ++step;
        bare.text = QString("Target 30 s \u00B7 Editable %1 s \u00B7 Minimum 15 s").arg(15 + step % 2);
        bare.filled = (30.0 + step % 2) / 34.5;
        bare.minimum = 15 / 34.5;
        bare.target = 30 / 34.5;
        bare.repaint();
    }
}
BENCHMARK(BM_BareMetricsWidget_clockTick)->Unit(benchmark::kMicrosecond);

void BM_DelayMetrics_partsAndFitting(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    runMetricsDelay(*model);
    const QFontMetrics metrics(Fonts::caption());
    const DelayMetricsFeed feed = delayMetricsFeed(*model);
    int step = 0;
    for (auto _ : bench) {
        metricsTick(*model, ++step);
        const auto parts = feed.metrics().parts();
        benchmark::DoNotOptimize(DelayMetricsLine::fitting(metricsCandidates(parts), metrics, 200));
    }
}
BENCHMARK(BM_DelayMetrics_partsAndFitting)->Unit(benchmark::kMicrosecond);

void BM_DelayDistanceBar_paint(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    runMetricsDelay(*model);
    DelayDistanceBar bar(delayMetricsFeed(*model));
    bar.resize(260, 9);
    bar.show();
    QApplication::processEvents();
    for (auto _ : bench) bar.repaint();
}
BENCHMARK(BM_DelayDistanceBar_paint)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
