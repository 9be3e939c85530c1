// Every parser of network bytes takes any input: cut, bit-flipped and random streams give the
// quiet results, never a crash or a read past the end (the sanitizer build checks the last), and
// the demultiplexer's memory stays bounded.
#include <gtest/gtest.h>

#include <random>

#include "base/FFmpeg.h"
#include "ingest/ts/AACDecoder.h"
#include "ingest/ts/ADTS.h"
#include "ingest/ts/H264StreamDecoder.h"
#include "ingest/ts/MPEGTransportStream.h"
#include "ingest/ts/PackedAudio.h"
#include "support/MediaFixtures.h"

namespace velmorant {
namespace {

using Bytes = std::vector<uint8_t>;
using Kind = MPEGTransportStream::Kind;

size_t pendingBytes(const MPEGTransportStream& ts) {
    size_t largest = 0;
    for (const auto& [pid, unit] : ts.pending) largest = std::max(largest, unit.size());
    return largest;
}

// Runs bytes through the whole chain a network reader uses: demultiplexing in pieces, H.264
// decoding, ADTS splitting and AAC decoding, and the packed-audio tag.
struct Chain {
    MPEGTransportStream ts;
    H264StreamDecoder h264{1};
    AACDecoder aac;
    size_t pictures = 0, samples = 0;

    void feed(std::span<const uint8_t> bytes, bool endsUnits) {
        for (auto& unit : ts.demux(bytes, endsUnits)) {
            if (unit.kind == Kind::h264()) {
                h264.decode(unit.data, unit.pts.value_or(0), unit.dts,
                            [&](const PixelBufferRef& p, int64_t) { pictures += p ? 1 : 0; });
            } else if (unit.kind == Kind::aac()) {
                samples += aac.decode(ADTS::frames(unit.data, 0)).size();
            }
        }
        ASSERT_LE(pendingBytes(ts), MPEGTransportStream::maxUnitBytes);
    }
    void feedPacked(std::span<const uint8_t> bytes) {
        const auto tag = PackedAudio::timestamp(bytes);
        ASSERT_GE(tag.audioStart, 0);
        ASSERT_LE(size_t(tag.audioStart), bytes.size());
        samples += aac.decode(ADTS::frames(bytes, size_t(tag.audioStart))).size();
    }
};

// FFmpeg's decoders report every broken unit on the console; these tests break thousands.
void silenceDecoderMessages() {
    ffmpeg::quietLogging();
    av_log_set_level(AV_LOG_FATAL);
}

Bytes mutate(const Bytes& original, std::mt19937& random) {
    Bytes b = original;
    if (b.empty()) return b;
    std::uniform_int_distribution<size_t> at(0, b.size() - 1);
    const int flips = std::uniform_int_distribution<int>(0, 24)(random);
    for (int i = 0; i < flips; ++i) b[at(random)] ^= uint8_t(1u << (random() % 8));
    switch (random() % 4) {
        case 0: b.resize(at(random)); break;                        // cut the end
        case 1: b.erase(b.begin(), b.begin() + long(at(random))); break;  // cut the start
        case 2: {                                                   // cut a piece out of the middle
            const size_t from = at(random), length = std::min(b.size() - from, size_t(random() % 2000));
            b.erase(b.begin() + long(from), b.begin() + long(from + length));
            break;
        }
        default: break;
    }
    return b;
}

void feedInPieces(Chain& chain, const Bytes& bytes, std::mt19937& random) {
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t size = std::min(bytes.size() - at, size_t(1 + random() % 5000));
        chain.feed(std::span(bytes).subspan(at, size), random() % 3 == 0);
        at += size;
    }
    chain.feed({}, true);
}

TEST(MalformedInput, MutatedFixtures) {
    REQUIRE_FFMPEG();
    silenceDecoderMessages();
    const Bytes ts = test::makeVideo({.width = 160, .height = 90, .frames = 20, .gop = 10, .bFrames = true,
                                      .audioRate = 44100});
    const Bytes adts = test::makeAudio({.rate = 44100, .seconds = 0.3});
    Bytes packed{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 63, 'P', 'R', 'I', 'V', 0, 0, 0, 53, 0, 0};
    const std::string owner = PackedAudio::timestampOwner;
    packed.insert(packed.end(), owner.begin(), owner.end());
    packed.insert(packed.end(), {0, 0, 0, 0, 1, 0, 0, 0, 0});
    packed.insert(packed.end(), adts.begin(), adts.end());

    // The fixtures themselves go through cleanly.
    {
        Chain clean;
        clean.feed(ts, true);
        EXPECT_GE(clean.pictures, 16u);
        EXPECT_GT(clean.samples, 0u);
        ASSERT_EQ(PackedAudio::timestamp(packed).pts, int64_t(1) << 32);
        clean.feedPacked(packed);
    }
    std::mt19937 random(20250601);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        Chain chain;
        feedInPieces(chain, mutate(ts, random), random);
        const Bytes a = mutate(adts, random);
        chain.samples += chain.aac.decode(ADTS::frames(a, random() % 64)).size();
        chain.feedPacked(mutate(packed, random));
        if (HasFatalFailure()) return;
    }
}

TEST(MalformedInput, RandomBytes) {
    silenceDecoderMessages();
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        Bytes b(random() % 3000);
        for (auto& byte : b) byte = uint8_t(random());
        // Sync bytes and ADTS sync words where parsers look for them, so they read further.
        for (size_t p = 0; p + 188 <= b.size(); p += 188)
            if (random() % 2) b[p] = 0x47;
        for (size_t p = 0; p + 2 <= b.size(); p += 97) {
            b[p] = 0xFF;
            b[p + 1] = uint8_t(0xF0 | (random() & 0x09));
        }
        if (b.size() >= 3 && random() % 2) std::copy_n("ID3", 3, b.begin());
        Chain chain;
        // A program whose map lists H.264 and AAC on PIDs the random packets may hit.
        chain.ts.pmtPID = 0x1000;
        chain.ts.streams = {{b.size() % 8192, Kind::h264()}, {(b.size() / 7) % 8192, Kind::aac()}};
        chain.feed(b, round % 2 == 0);
        chain.feedPacked(b);
        for (size_t from : {size_t(0), size_t(5), b.size(), b.size() + 10}) ADTS::frames(b, from);
        H264StreamDecoder::nalUnits(b);
        // Access units of random NAL units behind start codes, parameter sets among them.
        Bytes unit;
        for (int i = 0; i < 4; ++i) {
            unit.insert(unit.end(), {0, 0, 0, 1, uint8_t(0x60 | std::array{5, 7, 8, 1}[size_t(i)])});
            for (int k = int(random() % 40); k > 0; --k) unit.push_back(uint8_t(random()));
        }
        chain.h264.decode(unit, round, std::nullopt, [](const PixelBufferRef&, int64_t) {});
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace velmorant
