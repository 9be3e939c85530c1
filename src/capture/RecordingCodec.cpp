/*
 * Maps each recording codec to its stored name, display label and sample-entry code, and works out
 * data rates from a format's frame rate and picture size. A new codec needs a case in each switch
 * and a look at isProRes, which decides the rate formula.
 */
#include "capture/RecordingCodec.h"

#include "base/EncodedSample.h"

namespace velmorant {

std::string_view toString(RecordingCodec c) {
    switch (c) {
        case RecordingCodec::proRes422HQ: return "proRes422HQ";
        case RecordingCodec::proRes422: return "proRes422";
        case RecordingCodec::proRes422LT: return "proRes422LT";
        case RecordingCodec::proRes422Proxy: return "proRes422Proxy";
        case RecordingCodec::hevcIntra: return "hevcIntra";
        case RecordingCodec::h264Intra: return "h264Intra";
    }
    return "proRes422";
}

// Inverts toString by trying the listed codecs, so the two cannot disagree. The match is exact,
// including case; other text gives nullopt.
std::optional<RecordingCodec> recordingCodecFromString(std::string_view text) {
    for (auto c : RecordingCodecs::allCases)
        if (toString(c) == text) return c;
    return std::nullopt;
}

std::string_view label(RecordingCodec c) {
    switch (c) {
        case RecordingCodec::proRes422HQ: return "ProRes 422 HQ";
        case RecordingCodec::proRes422: return "ProRes 422";
        case RecordingCodec::proRes422LT: return "ProRes 422 LT";
        case RecordingCodec::proRes422Proxy: return "ProRes 422 Proxy";
        case RecordingCodec::hevcIntra: return "HEVC (all-intra)";
        case RecordingCodec::h264Intra: return "H.264 (all-intra)";
    }
    return "";
}

uint32_t codecFourCC(RecordingCodec c) {
    switch (c) {
        case RecordingCodec::proRes422HQ: return fourCC("apch");
        case RecordingCodec::proRes422: return fourCC("apcn");
        case RecordingCodec::proRes422LT: return fourCC("apcs");
        case RecordingCodec::proRes422Proxy: return fourCC("apco");
        case RecordingCodec::hevcIntra: return fourCC("hvc1");
        case RecordingCodec::h264Intra: return fourCC("avc1");
    }
    return 0;
}

// Defined by exclusion: a codec added later counts as ProRes until it is named here.
bool isProRes(RecordingCodec c) { return c != RecordingCodec::hevcIntra && c != RecordingCodec::h264Intra; }

namespace {

double proResMbits(RecordingCodec c) {
    switch (c) {
        case RecordingCodec::proRes422HQ: return 220;
        case RecordingCodec::proRes422: return 147;
        case RecordingCodec::proRes422LT: return 102;
        case RecordingCodec::proRes422Proxy: return 45;
        default: return 0;
    }
}
}  // namespace

// Bits per second, with k as bits per pixel: 1080p25 in HEVC gives 25 × 2073600 × 0.9 = 46656000.
// ProRes codecs give 0. The frame rate's duration must not be zero.
int64_t targetBitrate(RecordingCodec c, const CaptureFormat& f) {
    double k = c == RecordingCodec::hevcIntra ? 0.9 : c == RecordingCodec::h264Intra ? 1.4 : 0.0;
    double fps = double(f.frameRate.timescale) / double(f.frameRate.duration);
    double pixels = double(f.width * f.height);
    return int64_t(fps * pixels * k);
}

int64_t estimatedBytesPerSecond(RecordingCodec c, const CaptureFormat& f) {
    if (!isProRes(c)) return targetBitrate(c, f) / 8;
    double fps = double(f.frameRate.timescale) / double(f.frameRate.duration);
    double pixels = double(f.width * f.height);
    // Scales the codec's megabit figure by pixel rate, then turns bits into bytes. At exactly the
    // reference pixel rate, ProRes 422 gives 147 × 1000000 × 0.125 = 18375000 bytes per second.
    return int64_t(fps * pixels / RecordingCodecs::referencePixelsPerSecond * proResMbits(c) * 1'000'000 * 0.125);
}

}  // namespace velmorant
