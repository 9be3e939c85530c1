// Loading, saving and refreshing a library of 10,000 assets, each beside its bare floor: the
// JSON parse plus one stat per asset, the JSON dump plus the atomic write, one stat per asset.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/Json.h"
#include "base/MainExecutor.h"
#include "diagnostics/AppLog.h"
#include "media/MediaLibrary.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

// Times opening, saving and rechecking a library of 10,000 assets, and pairs each with the bare
// file work beneath it. One fixture, built on the first call to shared() and used by every
// benchmark here, holds the media files, the library file and the same JSON as text, so both sides
// of a pair handle equal data. It is fetched before the timed loops, which keeps its construction
// out of the figures. Saving works on its own copy of the library file and leaves the shared one
// alone.
constexpr int assetCount = 10'000;

/// A folder of 10,000 empty sound files and a library file naming them, made once.
struct Library10000 {
    // The process id keeps two runs at the same time out of each other's folder. root must stay
    // declared ahead of data, whose initializer reads it.
    fs::path root = fs::temp_directory_path() / ("velmorant-bench-library-" + std::to_string(::getpid()));
    fs::path data = root / "data";
    std::vector<fs::path> files;
    std::string text;
    std::shared_ptr<ThumbnailService> thumbnails;

    Library10000() {
        AppLog::shared().setMirrorEnabled(false);
        fs::create_directories(root / "media");
        fs::create_directories(data);
        thumbnails = std::make_shared<ThumbnailService>(root / "thumbs");
        MediaLibrary::Document document;
        for (int i = 0; i < assetCount; ++i) {
            const auto file = root / "media" / ("tone " + std::to_string(i) + ".wav");
            // The temporary stream closes at the end of the statement, so the loop holds one file
            // open at a time, not 10,000.
            std::ofstream(file).put('x');
            files.push_back(file);
            MediaAsset asset;
            asset.name = file.stem().string();
            asset.url = file;
            asset.kind = MediaKind::audio;
            asset.bookmark = MediaLibrary::makeBookmark(file);
            document.assets.push_back(asset);
        }
        // The same string goes to disk and stays in memory, so the bare parse works on exactly the
        // bytes the library loads.
        text = document.toJson().dump(2) + "\n";
        std::ofstream(data / MediaLibrary::fileName) << text;
    }
    ~Library10000() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of a destructor, which
        // would end the program.
        fs::remove_all(root, ignored);
    }
    static Library10000& shared() {
        static Library10000 library;
        return library;
    }
};

void statEach(const std::vector<fs::path>& files) {
    for (const auto& file : files) {
        struct stat st {};
        benchmark::DoNotOptimize(::stat(file.c_str(), &st));
    }
}

void BM_MediaLibrary_Load10000(benchmark::State& state) {
    auto& fixture = Library10000::shared();
    ManualExecutor main;
    for (auto _ : state) {
        // The library lives for one pass of the loop, so its destruction is timed along with its
        // loading.
        MediaLibrary library(fixture.data, fixture.thumbnails, main);
        benchmark::DoNotOptimize(library.document().assets.size());
    }
}
BENCHMARK(BM_MediaLibrary_Load10000)->Unit(benchmark::kMillisecond);

void BM_JsonParseAndStat10000(benchmark::State& state) {
    auto& fixture = Library10000::shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(fixture.text));
        statEach(fixture.files);
    }
}
BENCHMARK(BM_JsonParseAndStat10000)->Unit(benchmark::kMillisecond);

void BM_MediaLibrary_Save10000(benchmark::State& state) {
    auto& fixture = Library10000::shared();
    ManualExecutor main;
    const auto folder = fixture.root / "save";
    fs::create_directories(folder);
    // Google Benchmark may enter this function several times while it settles the iteration count.
    // A copy left by an earlier entry must be replaced, or copy_file would throw.
    fs::copy_file(fixture.data / MediaLibrary::fileName, folder / MediaLibrary::fileName,
                  fs::copy_options::overwrite_existing);
    MediaLibrary library(folder, fixture.thumbnails, main);
    for (auto _ : state) {
        // The edit is empty, so the time is that of saving. Waiting inside the loop makes each
        // iteration pay for its own save.
        library.mutate([](MediaLibrary::Document&) {});
        library.waitForPendingSaves();
        main.drain();
    }
}
BENCHMARK(BM_MediaLibrary_Save10000)->Unit(benchmark::kMillisecond);

void BM_JsonDumpAndWrite10000(benchmark::State& state) {
    auto& fixture = Library10000::shared();
    const auto json = nlohmann::json::parse(fixture.text);
    const auto file = fixture.root / "bare.json";
    for (auto _ : state) writeFileAtomically(file, json.dump(2) + "\n");
}
BENCHMARK(BM_JsonDumpAndWrite10000)->Unit(benchmark::kMillisecond);

void BM_MediaLibrary_RefreshMissing10000(benchmark::State& state) {
    auto& fixture = Library10000::shared();
    ManualExecutor main;
    MediaLibrary library(fixture.data, fixture.thumbnails, main);
    for (auto _ : state) {
        // Both the wait and the drain belong to the iteration, so no work is left over for the
        // next one.
        library.refreshMissing();
        library.waitForPendingWork();
        main.drain();
    }
}
BENCHMARK(BM_MediaLibrary_RefreshMissing10000)->Unit(benchmark::kMillisecond);

void BM_Stat10000(benchmark::State& state) {
    auto& fixture = Library10000::shared();
    for (auto _ : state) statEach(fixture.files);
}
BENCHMARK(BM_Stat10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
