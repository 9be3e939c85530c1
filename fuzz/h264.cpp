// H.264 as senders deliver it: Annex B access units (their NAL units, the SPS and PPS that set
// a decoder session up, IDR detection) through the stream decoder, and an AVC decoder
// configuration record read for its parameter sets. The first byte chooses how the rest is cut
// into access units.
#include <algorithm>

#include "FuzzTarget.h"
#include "ingest/ts/H264StreamDecoder.h"
#include "streaming/MPEGTSMuxer.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    if (const auto sets = MPEGTSMuxer::parameterSets(bytes)) {
        for (const auto& unit : sets->sps) fuzz::expect(unit.data() + unit.size() <= bytes.data() + bytes.size(), "an SPS past the record");
        for (const auto& unit : sets->pps) fuzz::expect(unit.data() + unit.size() <= bytes.data() + bytes.size(), "a PPS past the record");
    }
    H264StreamDecoder decoder(1);
    const size_t units = size_t(data[0] % 8) + 1;
    const size_t piece = bytes.size() / units + 1;
    int64_t pts = 0;
    for (size_t at = 0; at < bytes.size(); at += piece, pts += 3003) {
        decoder.decode(bytes.subspan(at, std::min(piece, bytes.size() - at)), pts, std::nullopt,
                       [](const PixelBufferRef& picture, int64_t) {
                           fuzz::expect(picture && picture->width() > 0 && picture->height() > 0, "an empty picture");
                       });
    }
    return 0;
}
