// HLS playlists as an HTTP server sends them: media playlists (segments, sequence numbers,
// durations, dates, keys, the end tag) and multivariant playlists (variants and their attribute
// lists, the ladder made from them, the segment that measures the link).
#include "FuzzTarget.h"
#include "ingest/hls/HLSMediaPlaylist.h"
#include "ingest/hls/HLSVariants.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::text(data, size);
    const std::string_view base = "http://127.0.0.1:8080/live/stream.m3u8";
    if (const auto playlist = HLSMediaPlaylist::parse(text, base)) {
        for (const auto& segment : playlist->segments) {
            fuzz::expect(segment.duration >= 0 && segment.duration <= 3600, "a segment duration out of range");
            fuzz::expect(!segment.url.empty(), "a segment without an address");
        }
        fuzz::expect(playlist->targetDuration >= 0.5 && playlist->targetDuration <= 60, "a target duration out of range");
    }
    const auto variants = HLSVariants::parse(text, base);
    for (const auto& variant : variants) {
        variant.label();
        fuzz::expect(variant.frameRate >= 0 && variant.frameRate <= 1000, "a frame rate out of range");
    }
    HLSVariants::ladder(variants, [](const std::string& codecs) { return codecs.size() % 2 == 0; });
    HLSVariants::measuringSegment(text, base);
    HLSVariants::attributes(text);
    return 0;
}
