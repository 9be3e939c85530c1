#include <benchmark/benchmark.h>
#include <syslog.h>

#include "diagnostics/AppLog.h"

using namespace velmorant;

// The ring append with the syslog mirror off: what every capture and recording path pays.
static void BM_AppLog_Log(benchmark::State& state) {
    static AppLog* log = [] {
        auto* l = new AppLog();
        l->setMirrorEnabled(false);
        return l;
    }();
    int64_t n = 0;
    for (auto _ : state) log->info(LogCategory::recording, [&] { return std::string("Segment 42 finished"); }), ++n;
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_AppLog_Log)->Threads(1)->Threads(8)->UseRealTime();

// A bare syslog() call with the same text, for comparison.
static void BM_Syslog_Bare(benchmark::State& state) {
    openlog("velmorant-bench", LOG_NDELAY, LOG_USER);
    int64_t n = 0;
    for (auto _ : state) syslog(LOG_INFO, "%s", "[recording] Segment 42 finished"), ++n;
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_Syslog_Bare)->Threads(1);
