// The pool query runs on every redraw of the Media pane. It is measured over synthetic libraries
// beside its peer: a stable sort of the same names by byte compare, which shows what the
// collation costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include <QCoreApplication>

#include "ui/mediaviews/model/MediaPool.h"

namespace velmorant {
namespace {

std::vector<MediaAsset> library(int64_t count) {
    std::mt19937 random(7);
    const char* words[] = {"Clip", "clip", "Intro", "Interview", "B-Roll", "Sponsor", "Crowd", "Stage"};
    const auto now = std::chrono::system_clock::now();
    std::vector<MediaAsset> assets(static_cast<size_t>(count));
    for (size_t i = 0; i < assets.size(); ++i) {
        MediaAsset& a = assets[i];
        a.name = std::string(words[random() % 8]) + " " + std::to_string(random() % 5000) + " take " +
                 std::to_string(i % 17);
        a.duration = double(random() % 600);
        a.dateAdded = now - std::chrono::seconds(i * 7 + random() % 7);
        if (random() % 3) a.lastUsed = WholeSecondDate(now - std::chrono::seconds(random() % 100'000));
    }
    return assets;
}

void BM_MediaPoolQuery_Assets_NameSearch(benchmark::State& state) {
    const auto assets = library(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MediaPoolQuery::assets(assets, MediaPoolSource::all(), "clip", MediaPoolSort::name));
}
BENCHMARK(BM_MediaPoolQuery_Assets_NameSearch)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

void BM_MediaPoolQuery_Assets_LastUsed(benchmark::State& state) {
    const auto assets = library(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MediaPoolQuery::assets(assets, MediaPoolSource::all(), "", MediaPoolSort::lastUsed));
}
BENCHMARK(BM_MediaPoolQuery_Assets_LastUsed)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// As the pane runs it: the name keys made once per library document, beforehand.
void BM_MediaPoolQuery_Assets_NameSearchWithKeys(benchmark::State& state) {
    const auto assets = library(state.range(0));
    const MediaPoolNameKeys keys(assets);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MediaPoolQuery::assets(assets, MediaPoolSource::all(), "clip", MediaPoolSort::name, &keys));
}
BENCHMARK(BM_MediaPoolQuery_Assets_NameSearchWithKeys)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

void BM_MediaPoolQuery_Assets_LastUsedWithKeys(benchmark::State& state) {
    const auto assets = library(state.range(0));
    const MediaPoolNameKeys keys(assets);
    for (auto _ : state)
        benchmark::DoNotOptimize(MediaPoolQuery::assets(assets, MediaPoolSource::all(), "", MediaPoolSort::lastUsed, &keys));
}
BENCHMARK(BM_MediaPoolQuery_Assets_LastUsedWithKeys)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// Making the keys: once per library document.
void BM_MediaPoolNameKeys(benchmark::State& state) {
    const auto assets = library(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(MediaPoolNameKeys(assets));
}
BENCHMARK(BM_MediaPoolNameKeys)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Every date differs here, so no name is collated: the filter, the index sort and the copies alone.
void BM_MediaPoolQuery_Assets_DateAdded(benchmark::State& state) {
    const auto assets = library(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MediaPoolQuery::assets(assets, MediaPoolSource::all(), "", MediaPoolSort::dateAdded));
}
BENCHMARK(BM_MediaPoolQuery_Assets_DateAdded)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// The peer: the same copy and a stable sort of all names by bytes, no collation, no search.
void BM_StableSortByteCompare(benchmark::State& state) {
    const auto assets = library(state.range(0));
    for (auto _ : state) {
        std::vector<MediaAsset> copy = assets;
        std::stable_sort(copy.begin(), copy.end(), [](const MediaAsset& a, const MediaAsset& b) {
            return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
        });
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_StableSortByteCompare)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
