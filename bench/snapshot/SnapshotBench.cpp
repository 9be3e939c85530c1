// The final picture of a snapshot run: the 1320 × 900 deck rendered offscreen and written as
// PNG through the harness's own writer, beside a bare QImage::save of a same-sized image.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <QTemporaryDir>

#include "AppTestSupport.h"
#include "ui_support/OffscreenApplication.h"
#include "snapshot/SnapshotRender.h"

namespace velmorant {
namespace {

SnapshotArgs deckArgs() { return SnapshotArgs({"velmorant", "--snapshot", "deck.png"}); }

void BM_SnapshotRender_Deck(benchmark::State& run) {
    test::offscreenApplication();
    auto state = test::makeState();
    QTemporaryDir dir;
    const QString path = dir.filePath("deck.png");
    const SnapshotArgs args = deckArgs();
    for (auto _ : run) {
        QImage image = DebugSnapshot::render(DebugSnapshot::buildRoot(*state, args, SnapshotRoot::deck), ColorScheme::dark);
        benchmark::DoNotOptimize(DebugSnapshot::writePng(image, path, stderr));
    }
}
BENCHMARK(BM_SnapshotRender_Deck)->Unit(benchmark::kMillisecond);

// The render alone, so the write's share can be read off.
void BM_SnapshotRender_DeckNoWrite(benchmark::State& run) {
    test::offscreenApplication();
    auto state = test::makeState();
    const SnapshotArgs args = deckArgs();
    for (auto _ : run) {
        QImage image = DebugSnapshot::render(DebugSnapshot::buildRoot(*state, args, SnapshotRoot::deck), ColorScheme::dark);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SnapshotRender_DeckNoWrite)->Unit(benchmark::kMillisecond);

// Writes the rendered deck with `write` in every iteration.
template <class Write>
void measureWrite(benchmark::State& run, Write write) {
    test::offscreenApplication();
    auto state = test::makeState();
    QTemporaryDir dir;
    const QString path = dir.filePath("deck.png");
    const QImage image = DebugSnapshot::render(DebugSnapshot::buildRoot(*state, deckArgs(), SnapshotRoot::deck), ColorScheme::dark);
    for (auto _ : run) benchmark::DoNotOptimize(write(image, path));
}

void BM_SnapshotWritePng(benchmark::State& run) {
    measureWrite(run, [](const QImage& image, const QString& path) { return DebugSnapshot::writePng(image, path, stderr); });
}
BENCHMARK(BM_SnapshotWritePng)->Unit(benchmark::kMillisecond);

// The baseline: QImage::save of the same picture.
void BM_QImageSave_Baseline(benchmark::State& run) {
    measureWrite(run, [](const QImage& image, const QString& path) { return image.save(path, "png"); });
}
BENCHMARK(BM_QImageSave_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
