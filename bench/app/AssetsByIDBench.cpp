// The model's index of library assets by id: rebuilt after a new library document of 10 000
// assets, beside a bare std::unordered_map built from the same assets, and a lookup through the
// cached index.
#include <benchmark/benchmark.h>

#include <unordered_map>

#include "app/MediaModel.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"

namespace velmorant {
namespace {

constexpr int assetCount = 10'000;

MediaDocument sampleDocument() {
    MediaDocument document;
    document.assets.reserve(assetCount);
    for (int index = 0; index < assetCount; ++index) {
        MediaAsset asset;
        asset.name = "Clip " + std::to_string(index);
        asset.url = "/home/operator/Videos/Velmorant Media/clip-" + std::to_string(index) + ".mov";
        document.assets.push_back(std::move(asset));
    }
    return document;
}

AppSettings& benchSettings() {
    static AppSettings settings(std::make_shared<InMemoryDefaultsStore>(), RunMode{"com.torvanel.Velmorant", true, false});
    return settings;
}

void BM_AssetsByID_rebuild(benchmark::State& state) {
    MediaModel model(benchSettings(), {});
    const MediaDocument document = sampleDocument();
    for (auto _ : state) {
        state.PauseTiming();
        model.mediaDocument.forceSet(document);  // empties the cache
        state.ResumeTiming();
        benchmark::DoNotOptimize(model.assetsByID().size());
    }
    state.SetItemsProcessed(state.iterations() * assetCount);
}
BENCHMARK(BM_AssetsByID_rebuild)->Unit(benchmark::kMicrosecond);

// The peer: the same assets copied into a bare hash map, the first of an id kept.
void BM_AssetsByID_unorderedMapBuild(benchmark::State& state) {
    const MediaDocument document = sampleDocument();
    for (auto _ : state) {
        std::unordered_map<Uuid, MediaAsset> byID;
        byID.reserve(document.assets.size());
        for (const MediaAsset& asset : document.assets) byID.emplace(asset.id, asset);
        benchmark::DoNotOptimize(byID.size());
    }
    state.SetItemsProcessed(state.iterations() * assetCount);
}
BENCHMARK(BM_AssetsByID_unorderedMapBuild)->Unit(benchmark::kMicrosecond);

// A lookup once the index is built: the cache answers, nothing is rebuilt.
void BM_AssetsByID_cachedLookup(benchmark::State& state) {
    MediaModel model(benchSettings(), {});
    const MediaDocument document = sampleDocument();
    model.mediaDocument.forceSet(document);
    const Uuid wanted = document.assets[assetCount / 2].id;
    model.assetsByID();
    for (auto _ : state) benchmark::DoNotOptimize(model.assetsByID().find(wanted));
    if (!model.hasAssetCache()) state.SkipWithError("the lookup dropped the cache");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssetsByID_cachedLookup);

}  // namespace
}  // namespace velmorant
