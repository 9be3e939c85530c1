// The gap store's per-frame call on the capture path: the common in-order frame with signal,
// and the worst case, where every frame both skips and starts a no-signal run while both lists
// sit at their 2000-run cap (two appends and two trims per call).
#include <benchmark/benchmark.h>

#include "recording/SignalGapStore.h"

using namespace velmorant;

namespace {

void BM_SignalGapStore_record(benchmark::State& state) {
    SignalGapStore store;
    int64_t frame = 0;
    for (; frame < 3 * (SignalGapStore::capacity + 1); frame += 3) store.record(frame, false);
    for (auto _ : state) {
        store.record(frame, false);
        frame += 3;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SignalGapStore_record);

void BM_SignalGapStore_record_inOrder(benchmark::State& state) {
    SignalGapStore store;
    int64_t frame = 0;
    for (auto _ : state) store.record(frame++, true);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SignalGapStore_record_inOrder);

}  // namespace
