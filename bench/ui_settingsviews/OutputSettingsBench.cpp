// The Outputs page on screen while the engines publish new hardware and NDI counters (the status
// rows' texts change in place), beside a bare widget setting the same texts on two labels. The
// counter "layouts" counts the layout requests of the page's widgets over the run: a counter
// update re-lays out only the rows whose text grew, never the whole page. Each publish should
// stay well under 1 ms. Offscreen, over the tests' model without engines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "ui/settingsviews/OutputSettings.h"

namespace velmorant {
namespace {

class LayoutCounter : public QObject {
public:
    int layouts = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) ++layouts;
        return false;
    }
};

HardwareOutputStatus hardwareAt(int step) {
    HardwareOutputStatus status;
    status.state = HardwareOutputStatus::State::running;
    status.modeName = "1080p59.94";
    status.reference = "Locked";
    status.framesScheduled = 1000 + step;
    status.framesLate = step % 7;
    status.driftCorrections = step / 3;
    return status;
}

NDIOutputStatus ndiAt(int step) {
    NDIOutputStatus status;
    status.state = OutputState::running();
    status.sourceName = "MACHINE (Velmorant Vazaro)";
    status.receivers = 1;
    status.framesSent = 1000 + step;
    status.framesSkipped = step % 5;
    return status;
}

void BM_OutputSettings_StatusPublish(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    SettingsPageEnvironment environment;
    environment.after = [](int, std::function<void()>) {};
    OutputSettings page(*model, model->settings(), *model, *model, *model, environment);
    page.resize(720, 1000);
    model->hardwareOutput.set(hardwareAt(0));
    model->ndiOutput.set(ndiAt(0));
    page.show();
    QApplication::processEvents();
    LayoutCounter counter;
    page.installEventFilter(&counter);
    for (QWidget* child : page.findChildren<QWidget*>()) child->installEventFilter(&counter);
    int step = 0;
    for (auto _ : bench) {
        ++step;
        model->hardwareOutput.set(hardwareAt(step));
        model->ndiOutput.set(ndiAt(step));
        QApplication::processEvents();
    }
    bench.counters["layouts"] = counter.layouts;
}

void BM_BareLabels_StatusPublish(benchmark::State& bench) {
    test::offscreenApplication();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* hardware = new QLabel(&window);
    auto* ndi = new QLabel(&window);
    column->addWidget(hardware);
    column->addWidget(ndi);
    window.resize(720, 200);
    window.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : bench) {
        ++step;
        const HardwareOutputStatus h = hardwareAt(step);
        const NDIOutputStatus n = ndiAt(step);
        hardware->setText(QStringLiteral("Late %1 \u00B7 Dropped %2 \u00B7 Clock corrections %3")
                              .arg(h.framesLate)
                              .arg(h.framesDropped)
                              .arg(h.driftCorrections));
        ndi->setText(QStringLiteral("Sent %1 \u00B7 Skipped %2").arg(n.framesSent).arg(n.framesSkipped));
        QApplication::processEvents();
    }
}

BENCHMARK(BM_OutputSettings_StatusPublish)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLabels_StatusPublish)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
