// The interface's time texts at a million calls each, beside a raw snprintf of the same figure
// into a stack buffer and a std::string: the texts are made on every redraw and by 1 Hz clocks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "format/UIFormat.h"

namespace velmorant {
namespace {

constexpr int callsPerIteration = 1'000'000;

// Values over the range the views show: tenths below a minute, clocks above.
double value(int i) { return (i % 7200) * 0.7 + 0.05; }

template <class F>
void run(benchmark::State& state, F&& format) {
    for (auto _ : state) {
        for (int i = 0; i < callsPerIteration; ++i) benchmark::DoNotOptimize(format(value(i)));
    }
    state.SetItemsProcessed(state.iterations() * callsPerIteration);
}

void BM_UIFormat_duration(benchmark::State& state) { run(state, [](double x) { return UIFormat::duration(x); }); }
void BM_UIFormat_delay(benchmark::State& state) { run(state, [](double x) { return UIFormat::delay(x); }); }
void BM_UIFormat_streamClock(benchmark::State& state) { run(state, [](double x) { return UIFormat::streamClock(x); }); }

// The baseline: the same clock text by snprintf, into a std::string.
void BM_Snprintf_streamClock(benchmark::State& state) {
    run(state, [](double x) {
        const long long n = (long long)std::floor(x);
        char buffer[32];
        const int length = std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", n / 3600, (n % 3600) / 60, n % 60);
        return std::string(buffer, size_t(length));
    });
}
void BM_Snprintf_tenths(benchmark::State& state) {
    run(state, [](double x) {
        char buffer[32];
        const int length = std::snprintf(buffer, sizeof buffer, "%.1f s", x);
        return std::string(buffer, size_t(length));
    });
}

BENCHMARK(BM_UIFormat_duration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UIFormat_delay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UIFormat_streamClock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snprintf_streamClock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snprintf_tenths)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
