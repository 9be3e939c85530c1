// The meters' refresh tick on the interface thread, offscreen: one tick and the paints it causes.
// 16 mixer meters with readings that change every tick, and one 8-channel level meter whose
// store changes every tick, each beside bare widgets that paint the same rectangles on every
// tick without reading or comparing anything. A tick should cost at most 1.5 times the bare
// widgets and under 0.02 of the 33 ms mixer-meter period (0.66 ms); with static readings the
// "paints" counter must stay at 0.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <QApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include "OffscreenApplication.h"
#include "ui/mixer/LevelMeterView.h"
#include "ui/mixer/MeterRefresh.h"
#include "ui/mixer/MixerMeterView.h"

namespace velmorant {
namespace {

constexpr int mixerMeters = 16;
constexpr int levelChannels = 8;

/// The same rectangles as the meters, painted on every tick.
class BareBars : public QWidget {
public:
    explicit BareBars(int bars, QWidget* parent = nullptr) : QWidget(parent), bars_(bars) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    double level = 0.5;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        const double w = std::max((width() - 2.0 * (bars_ - 1)) / bars_, 1.0), h = height();
        for (int i = 0; i < bars_; ++i) {
            const QRectF well(i * (w + 2), 0, w, h);
            painter.fillRect(well, QColor(255, 255, 255, 26));
            QLinearGradient gradient(well.bottomLeft(), well.topLeft());
            gradient.setColorAt(0, Qt::darkGreen);
            gradient.setColorAt(0.66, Qt::green);
            gradient.setColorAt(1, Qt::red);
            painter.fillRect(QRectF(well.left(), h * (1 - level), w, h * level), gradient);
            painter.fillRect(QRectF(well.left(), h * (1 - level) - 1.5, w, 1.5), Qt::white);
        }
    }

private:
    int bars_;
};

StereoMeter::Reading tickReadingAt(int64_t tick, bool changing) {
    const float level = changing ? 0.05f + 0.9f * float(tick % 64) / 64 : 0.25f;
    return {level, level * 0.8f, 0.9f, 0.8f};
}

void BM_MixerMeter_Tick(benchmark::State& state) {
    test::offscreenApplication();
    const bool changing = state.range(0) != 0;
    int64_t tick = 0;
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    std::vector<MixerMeterView*> meters;
    for (int i = 0; i < mixerMeters; ++i) {
        auto* meter = new MixerMeterView([&tick, changing] { return tickReadingAt(tick, changing); }, true, "Input");
        meter->setFixedSize(10, 160);
        row->addWidget(meter);
        meters.push_back(meter);
    }
    window.show();
    QApplication::processEvents();
    MeterRefresh* refresh = MeterRefresh::of(&window);
    refresh->tickNow(MeterRefresh::mixerMeterPeriodMs);
    QApplication::processEvents();
    int paintsBefore = 0;
    for (auto* meter : meters) paintsBefore += meter->paintCount();
    for (auto _ : state) {
        ++tick;
        refresh->tickNow(MeterRefresh::mixerMeterPeriodMs);
        QApplication::processEvents();
    }
    int paints = -paintsBefore;
    for (auto* meter : meters) paints += meter->paintCount();
    state.counters["paints"] = paints;
}
BENCHMARK(BM_MixerMeter_Tick)->Arg(1)->Arg(0)->ArgName("changing");

void BM_MixerMeter_BareTick(benchmark::State& state) {
    test::offscreenApplication();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    std::vector<BareBars*> bars;
    for (int i = 0; i < mixerMeters; ++i) {
        auto* bar = new BareBars(2);
        bar->setFixedSize(10, 160);
        row->addWidget(bar);
        bars.push_back(bar);
    }
    window.show();
    QApplication::processEvents();
    int64_t tick = 0;
    for (auto _ : state) {
        ++tick;
        for (auto* bar : bars) {
            bar->level = tickReadingAt(tick, true).left;
            bar->update();
        }
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MixerMeter_BareTick);

void BM_LevelMeterView_Tick(benchmark::State& state) {
    test::offscreenApplication();
    const bool changing = state.range(0) != 0;
    auto store = std::make_shared<MeterLevelStore>();
    std::vector<ChannelLevel> levels(levelChannels);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* meter = new LevelMeterView(store);
    meter->configure(levelChannels, 3, true);
    meter->setFixedSize(80, 160);
    row->addWidget(meter);
    window.show();
    QApplication::processEvents();
    MeterRefresh* refresh = MeterRefresh::of(&window);
    store->publish(levels, 0);
    refresh->tickNow(MeterRefresh::levelMeterPeriodMs);
    QApplication::processEvents();
    const int paintsBefore = meter->paintCount();
    int64_t tick = 0;
    for (auto _ : state) {
        ++tick;
        if (changing) {
            for (size_t c = 0; c < levels.size(); ++c) {
                levels[c].peak = -60 + float((tick + int64_t(c)) % 60);
                levels[c].rms = levels[c].peak - 6;
                levels[c].holdPeak = levels[c].peak + 2;
            }
            store->publish(levels, 0);
        }
        refresh->tickNow(MeterRefresh::levelMeterPeriodMs);
        QApplication::processEvents();
    }
    state.counters["paints"] = meter->paintCount() - paintsBefore;
}
BENCHMARK(BM_LevelMeterView_Tick)->Arg(1)->Arg(0)->ArgName("changing");

void BM_LevelMeterView_BareTick(benchmark::State& state) {
    test::offscreenApplication();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* bars = new BareBars(levelChannels);
    bars->setFixedSize(80, 160);
    row->addWidget(bars);
    window.show();
    QApplication::processEvents();
    int64_t tick = 0;
    for (auto _ : state) {
        ++tick;
        bars->level = float(tick % 60) / 60;
        bars->update();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LevelMeterView_BareTick);

}  // namespace
}  // namespace velmorant
