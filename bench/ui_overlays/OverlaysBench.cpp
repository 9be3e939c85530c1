// One keystroke in the title editor's preview (a 960 × 540 title rendered and scaled into
// 480 × 270 over the gradient) beside the bare renderer drawing the same title, an empty
// picture cleared, and one line of text: the preview should stay under a quarter of a 60 Hz
// frame. One 20 Hz clock tick through the Program state banner (the replay offset moves, the
// detail leaf repaints) beside a bare label painting the same text: within twice the label and
// well under 1 ms; and one full paint of the banner. Offscreen, over the tests' model.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "capture/TimeFormatter.h"
#include "program/titles/QtTitleRenderer.h"
#include "ui/kit/model/Fonts.h"
#include "ui/overlays/ProgramStateBanner.h"
#include "ui/overlays/TitleEditorSheet.h"

namespace velmorant {
namespace {

TitleContent typed(int step) {
    TitleContent title;
    title.line1 = std::string("Ann Lee").substr(0, size_t(1 + step % 7));
    title.line2 = "Host, Evening Show";
    return title;
}

void BM_TitlePreview_keystroke(benchmark::State& bench) {
    test::offscreenApplication();
    TitlePreview preview(std::make_shared<QtTitleRenderer>());
    preview.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : bench) {
        preview.setTitle(typed(++step));
        preview.repaint();
    }
}
BENCHMARK(BM_TitlePreview_keystroke)->Unit(benchmark::kMillisecond);

void BM_QtTitleRenderer_image(benchmark::State& bench) {
    test::offscreenApplication();
    QtTitleRenderer renderer;
    int step = 0;
    for (auto _ : bench) benchmark::DoNotOptimize(renderer.image(typed(++step), 960, 540));
}
BENCHMARK(BM_QtTitleRenderer_image)->Unit(benchmark::kMillisecond);

void BM_TransparentPicture_fill(benchmark::State& bench) {
    for (auto _ : bench) {
        QImage image(960, 540, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_TransparentPicture_fill)->Unit(benchmark::kMillisecond);

void BM_OneLine_drawText(benchmark::State& bench) {
    test::offscreenApplication();
    QImage image(960, 540, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QFont font = Fonts::text(40, QFont::Bold);
    for (auto _ : bench) {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(60, 400, 840, 60), Qt::AlignLeft | Qt::AlignVCenter, "Ann Lee");
    }
}
BENCHMARK(BM_OneLine_drawText)->Unit(benchmark::kMillisecond);

void replayOn(AppState& state) {
    state.program.mutate([](ProgramStatus& s) { s.source = ProgramSource::replay; });
}

void BM_ProgramStateBanner_clockTick(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    replayOn(*model);
    QWidget host;
    auto* banner = new ProgramStateBanner(*model, false, std::nullopt, std::nullopt, &host);
    banner->resize(banner->sizeHint());
    host.resize(300, 30);
    host.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : bench) {
        ClocksSnapshot clocks = model->clocks.snapshot();
        clocks.replayOffsetFromLiveSeconds = -20 - (++step % 30);
        model->clocks.apply(clocks);
        // One pass of the event loop paints what is dirty, as the window draws a frame: the
        // leaf alone.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ProgramStateBanner_clockTick)->Unit(benchmark::kMicrosecond);

void BM_BareLabel_clockTick(benchmark::State& bench) {
    test::offscreenApplication();
    QLabel label;
    label.setFont(Fonts::subheadline());
    label.resize(60, 22);
    label.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : bench) {
        label.setText(QString::fromStdString(TimeFormatter::compactOffset(-20 - (++step % 30))));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BareLabel_clockTick)->Unit(benchmark::kMicrosecond);

void BM_ProgramStateBanner_render(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    replayOn(*model);
    ProgramStateBanner banner(*model, false, std::nullopt, std::nullopt);
    banner.resize(banner.sizeHint());
    QImage target(banner.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) banner.render(&target);
}
BENCHMARK(BM_ProgramStateBanner_render)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
