// The snapshot test movie (180 frames of 1280 × 720, H.264) written on a worker thread while the
// main thread's 50 ms timer keeps firing, beside the ffmpeg command line encoding the same size,
// rate and length of a flat colour with the same encoder preset; and the five pool pictures.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "snapshot/model/TestMedia.h"
#include "snapshot/model/TestMovie.h"

using namespace velmorant;

namespace {

// Compares the cost of the harness's own test movie with that of an ffmpeg child process, and
// times the pool pictures separately. All three benchmarks write below one folder named after the
// process id, which the first call makes and an exit handler removes. The movie benchmark hands
// the encoding to a thread and runs an event loop meanwhile, so its tick counter shows whether the
// main thread stayed responsive.
std::filesystem::path benchFolder() {
    // Never destroyed, so the clean-up at exit can still read it.
    static const auto* folder = [] {
        auto* made = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                               ("snapshot-bench-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*made);
        // By the time this handler runs the static is set, so calling benchFolder() again just
        // reads the path.
        std::atexit([] { std::filesystem::remove_all(benchFolder()); });
        return made;
    }();
    return *folder;
}

QCoreApplication& application() {
    // QCoreApplication keeps references to argc and argv, so both are static and outlive it.
    static int argc = 1;
    static char name[] = "bench_snapshot";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void BM_SnapshotMedia_WriteTestMovie(benchmark::State& state) {
    if (!DebugSnapshot::TestMovie::encoderAvailable()) {
        state.SkipWithError("this FFmpeg has no libx264");
        return;
    }
    application();
    const auto movie = benchFolder() / "Opening Titles.mov";
    int64_t ticks = 0;
    bool written = true;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer timer;
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        std::thread writer([&] {
            // The call stands left of &&, so the movie is written in every iteration, and one
            // failure keeps the flag false to the end.
            written = DebugSnapshot::writeTestMovie(movie) && written;
            // Queued, so the quit runs on the loop's own thread; a direct quit() before exec() had
            // started would be lost and the loop would never end.
            QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        loop.exec();
        // Joining before the scope ends keeps `loop` alive for the thread and makes its write to
        // `written` visible here.
        writer.join();
        state.PauseTiming();
        std::filesystem::remove(movie);
        state.ResumeTiming();
    }
    if (!written) state.SkipWithError("the movie was not written");
    // A free main thread gets about 20 ticks a second, so a write of 2 s should show close to 40;
    // far fewer means the loop was held up.
    state.counters["gui_ticks_per_write"] = benchmark::Counter(double(ticks) / double(state.iterations()));
}
BENCHMARK(BM_SnapshotMedia_WriteTestMovie)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SnapshotMedia_FFmpegPeer(benchmark::State& state) {
    const auto movie = benchFolder() / "peer.mov";
    // 180 frames at 30 a second make six seconds. -y lets each run replace the file of the one
    // before, and the quotes keep a path with spaces in one piece.
    const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i color=c=teal:s=1280x720:r=30 -frames:v 180 "
                                "-c:v libx264 -preset ultrafast '" + movie.string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
}
// The encoding runs in a child process, whose CPU time is not in this thread's, so wall time is
// what counts.
BENCHMARK(BM_SnapshotMedia_FFmpegPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SnapshotMedia_WritePoolSet(benchmark::State& state) {
    const auto folder = benchFolder() / "pool";
    std::filesystem::create_directories(folder);
    for (auto _ : state) benchmark::DoNotOptimize(DebugSnapshot::writePoolSet(folder));
}
BENCHMARK(BM_SnapshotMedia_WritePoolSet)->Unit(benchmark::kMillisecond);

}  // namespace
