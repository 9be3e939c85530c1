// Parsing a long media playlist, as the live reader does at every reload.
#include <benchmark/benchmark.h>

#include <string>

#include "ingest/hls/HLSMediaPlaylist.h"

namespace velmorant {
namespace {

// Each segment adds a duration line and a name line, with names counting up from the media
// sequence number 1000. Only the start carries a date, so later segments have none of their own.
std::string longPlaylist(int segments) {
    std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:1000\n"
                       "#EXT-X-PROGRAM-DATE-TIME:2024-03-05T13:04:05.250Z\n";
    for (int i = 0; i < segments; ++i) {
        text += "#EXTINF:2.002,\n";
        text += "stream_1080p60_" + std::to_string(1000 + i) + ".ts\n";
    }
    return text;
}

void BM_HLSMediaPlaylist_Parse(benchmark::State& state) {
    const std::string text = longPlaylist(int(state.range(0)));
    // The segment names are relative, so the parser is given an address to resolve them against.
    const std::string base = "https://live.example.com/events/show/1080p60/index.m3u8";
    for (auto _ : state) {
        auto playlist = HLSMediaPlaylist::parse(text, base);
        benchmark::DoNotOptimize(playlist);
    }
    // An item is one segment: at 10,000 segments, an iteration of 5 ms shows as 2 million items
    // per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_HLSMediaPlaylist_Parse)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
