/*
 * Times how long QtTitleRenderer takes to draw a title at 1920 by 1080, once as a lower third and
 * once centred, both through renderBench, which makes the application before the renderer.
 */
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>

#include "program/titles/QtTitleRenderer.h"

using namespace velmorant;

namespace {
// Text needs a QGuiApplication; made once, on the thread the benchmarks run on.
void ensureApplication() {
    // QGuiApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "bench_titles";
    static char* argv[] = {name, nullptr};
    // Never deleted, so no Qt teardown runs among the static destructors at exit; later calls find
    // it already made.
    static auto* app = new QGuiApplication(argc, argv);
    (void)app;
}

void renderBench(benchmark::State& state, const TitleContent& title) {
    ensureApplication();
    QtTitleRenderer renderer;
    renderer.image(title, 1920, 1080);  // loads the fonts once, outside the timing
    for (auto _ : state) benchmark::DoNotOptimize(renderer.image(title, 1920, 1080));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
}  // namespace

static void BM_QtTitleRenderer_LowerThird1080p(benchmark::State& state) {
    renderBench(state, {TitleTemplate::lowerThird, "Anna Berg", "Head coach, FC Norrby", TitleAccent::blue});
}
BENCHMARK(BM_QtTitleRenderer_LowerThird1080p)->Unit(benchmark::kMillisecond);

static void BM_QtTitleRenderer_Centre1080p(benchmark::State& state) {
    renderBench(state, {TitleTemplate::centre, "FULL TIME", "Norrby 2 - 1 Vallen", TitleAccent::red});
}
BENCHMARK(BM_QtTitleRenderer_Centre1080p)->Unit(benchmark::kMillisecond);
