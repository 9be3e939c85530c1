// The input picker's device list taking in 200 NDI sources beside a bare widget building as many
// labels (both laid out once): within one 60 Hz frame period. A list of 200 sources in which one
// changes (the kept rows are diffed, one replaced). And the picker's 20 Hz status tick with
// nothing it shows changed, which repaints nothing ("repaints" counter) and stays well under
// 1 ms. Offscreen, over the tests' model.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/MockCaptureProvider.h"
#include "settings/AppSettings.h"
#include "ui/inputsetup/DeviceListView.h"
#include "ui/inputsetup/model/DeviceSelectionRules.h"
#include "ui/inputsetup/DeviceSelectionView.h"

namespace velmorant {
namespace {

constexpr int sourceCount = 200;

CaptureDeviceInfo ndiSource(int index) {
    CaptureDeviceInfo info;
    info.name = "HOST-" + std::to_string(index) + " (Camera " + std::to_string(index % 4) + ")";
    info.id = CaptureDeviceID{CaptureManufacturer::ndi, info.name};
    info.modelName = "NDI source";
    info.busName = "Network";
    info.inputs = {CaptureConnection::virtual_};
    return info;
}

/// Seven groups, the NDI one with `sources` (the `renamed`-th under another name when given).
DeviceListView::Inputs listInputs(int sources, int renamed = -1) {
    DeviceListView::Inputs inputs;
    for (CaptureManufacturer manufacturer : allCaptureManufacturers) {
        std::vector<CaptureDeviceInfo> devices;
        if (manufacturer == CaptureManufacturer::ndi)
            for (int index = 0; index < sources; ++index) devices.push_back(ndiSource(index == renamed ? 1000 + index : index));
        if (manufacturer == CaptureManufacturer::mock) {
            CaptureDeviceInfo pattern;
            pattern.id = CaptureDeviceID{manufacturer, "pattern"};
            pattern.name = "Test Pattern";
            devices.push_back(pattern);
        }
        inputs.groups.emplace_back(manufacturer, std::move(devices));
    }
    inputs.ndiDiscoveryOn = true;
    inputs.deckLinkStrip = DeviceSelectionTexts::deckLinkStrip(false, "", "16.0");
    return inputs;
}

/// Runs the layout passes the new widgets ask for, and frees the departed ones.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_DeviceSelectionView_RebuildList(benchmark::State& bench) {
    test::offscreenApplication();
    DeviceListView list;
    list.resize(320, 600);
    list.show();
    const DeviceListView::Inputs none = listInputs(0), full = listInputs(sourceCount);
    list.refresh(none);
    settle();
    for (auto _ : bench) {
        list.refresh(full);
        QCoreApplication::processEvents();
        bench.PauseTiming();
        list.refresh(none);
        settle();
        bench.ResumeTiming();
    }
    bench.counters["rows"] = sourceCount;
}
BENCHMARK(BM_DeviceSelectionView_RebuildList)->Unit(benchmark::kMillisecond);

void BM_DeviceSelectionView_DiffList(benchmark::State& bench) {
    test::offscreenApplication();
    DeviceListView list;
    list.resize(320, 600);
    list.show();
    const DeviceListView::Inputs full = listInputs(sourceCount);
    list.refresh(full);
    settle();
    int step = 0;
    for (auto _ : bench) {
        // One source comes and goes each time, as a discovery pass reports it.
        list.refresh(++step % 2 ? listInputs(sourceCount, step % sourceCount) : full);
        settle();
    }
}
BENCHMARK(BM_DeviceSelectionView_DiffList)->Unit(benchmark::kMillisecond);

void BM_BareLabels_Build200Rows(benchmark::State& bench) {
    test::offscreenApplication();
    QWidget bare;
    auto* column = new QVBoxLayout(&bare);
    bare.resize(320, 600);
    bare.show();
    settle();
    std::vector<CaptureDeviceInfo> sources;
    for (int index = 0; index < sourceCount; ++index) sources.push_back(ndiSource(index));
    for (auto _ : bench) {
        std::vector<QLabel*> labels;
        for (const CaptureDeviceInfo& info : sources) {
            // The row's two lines.
            auto* name = new QLabel(QString::fromStdString(info.name));
            auto* detail = new QLabel(QString::fromStdString(DeviceSelectionTexts::detailLine(info)));
            column->addWidget(name);
            column->addWidget(detail);
            labels.push_back(name);
            labels.push_back(detail);
        }
        QCoreApplication::processEvents();
        bench.PauseTiming();
        for (QLabel* label : labels) delete label;
        settle();
        bench.ResumeTiming();
    }
    bench.counters["rows"] = sourceCount;
}
BENCHMARK(BM_BareLabels_Build200Rows)->Unit(benchmark::kMillisecond);

/// Counts paint events anywhere in the application.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

void BM_DeviceSelectionView_StatusTick(benchmark::State& bench) {
    QApplication& application = test::offscreenApplication();
    auto model = test::makeState();
    const CaptureDeviceID pattern = model->mockProvider->patternDevice()->info().id;
    CaptureFormat locked = model->settings().captureConfiguration().format;
    model->engine.mutate([&](EngineStatus& engine) {
        engine.deviceID = pattern;
        engine.captureState = CaptureState::capturing();
        engine.signal = SignalStatus::locked(locked);
        engine.liveFrame = 0;
    });
    DeviceSelectionEnvironment environment;
    environment.deckLinkDriver = [] { return std::pair<bool, std::string>{false, ""}; };
    DeviceSelectionView view(*model, std::move(environment));
    view.show();
    settle();
    PaintCounter counter;
    application.installEventFilter(&counter);
    int64_t frame = 0;
    for (auto _ : bench) {
        // The engine publishes a new live frame; nothing the picker shows changes.
        model->engine.mutate([&](EngineStatus& engine) { engine.liveFrame = ++frame; });
        QCoreApplication::processEvents();
    }
    application.removeEventFilter(&counter);
    bench.counters["repaints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DeviceSelectionView_StatusTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
