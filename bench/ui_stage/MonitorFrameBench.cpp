// What each new picture repaints of a 640 × 400 monitor frame on air: its well with the picture
// widget and, over it, the rounded corners and the tally border; beside a bare widget of the same
// size painted with one fill, the floor of a repaint in the same program. Offscreen, into an image
// of the well's size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "ui/stage/MonitorFrame.h"

namespace velmorant {
namespace {

/// A widget painting one black fill, as a video surface does with each picture.
class FilledWidget final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

void BM_MonitorFrame_PictureRepaint(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    MonitorFrame::Header header;
    header.title = "Program";
    MonitorFrame frame(model->clocks, header, false, new FilledWidget, nullptr, nullptr);
    frame.resize(640, 400);
    frame.show();
    QApplication::processEvents();
    frame.setTally(MonitorTally::onAir);
    // The tally eases in: taken to its end.
    frame.tallyChange().setCurrentTime(frame.tallyChange().duration());
    QApplication::processEvents();
    QWidget* well = frame.well();
    QImage target(well->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) {
        well->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_MonitorFrame_PictureRepaint)->Unit(benchmark::kMicrosecond);

void BM_BareWidget_PictureRepaint(benchmark::State& bench) {
    test::offscreenApplication();
    FilledWidget widget;
    widget.resize(640, 360);
    widget.show();
    QApplication::processEvents();
    QImage target(widget.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) {
        widget.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_BareWidget_PictureRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
