// The transport stream muxer: tables, PES layout, stuffing, PCR and timestamps byte for byte;
// long runs at 29.97 and 59.94 across the 33-bit wrap; malformed decoder configurations and
// picture data; and its output read back by our own demultiplexer and by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "PeerProcess.h"
#include "base/Utf8.h"
#include "ingest/ts/ADTS.h"
#include "ingest/ts/MPEGTransportStream.h"
#include "streaming/MPEGTSMuxer.h"
#include "support/EncodedStream.h"
#include "support/StreamingPeers.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using B = std::vector<uint8_t>;
namespace fs = std::filesystem;

struct TSPacket {
    uint16_t pid = 0;
    bool start = false;
    uint8_t continuity = 0;
    B adaptation;  // the adaptation field after its length byte; empty when none
    bool hasAdaptation = false;
    B payload;
};

/// Every transport packet of `bytes`, which must be whole packets with sync bytes.
std::vector<TSPacket> packets(const B& bytes) {
    EXPECT_EQ(bytes.size() % 188, 0u);
    std::vector<TSPacket> out;
    for (size_t at = 0; at + 188 <= bytes.size(); at += 188) {
        const uint8_t* p = bytes.data() + at;
        EXPECT_EQ(p[0], 0x47) << at;
        TSPacket t;
        t.pid = uint16_t((p[1] & 0x1F) << 8 | p[2]);
        t.start = p[1] & 0x40;
        t.continuity = p[3] & 0x0F;
        EXPECT_TRUE(p[3] & 0x10);  // always a payload
        size_t payload = 4;
        if (p[3] & 0x20) {
            t.hasAdaptation = true;
            t.adaptation.assign(p + 5, p + 5 + p[4]);
            payload = 5 + p[4];
        }
        t.payload.assign(p + payload, p + 188);
        out.push_back(std::move(t));
    }
    return out;
}

std::optional<uint64_t> pcrOf(const TSPacket& t) {
    if (t.adaptation.size() < 7 || !(t.adaptation[0] & 0x10)) return std::nullopt;
    const B& a = t.adaptation;
    const uint64_t base = uint64_t(a[1]) << 25 | uint64_t(a[2]) << 17 | uint64_t(a[3]) << 9 | uint64_t(a[4]) << 1 | a[5] >> 7;
    const uint64_t extension = uint64_t(a[5] & 1) << 8 | a[6];
    return base * 300 + extension;
}

/// The PTS and DTS of a PES starting in `payload`.
std::pair<uint64_t, uint64_t> timestamps(const B& payload) {
    const uint64_t pts = uint64_t(MPEGTransportStream::timestamp(&payload[9]));
    const uint64_t dts = (payload[7] & 0x40) ? uint64_t(MPEGTransportStream::timestamp(&payload[14])) : pts;
    return {pts, dts};
}

EncodedVideoPacket picture(double ms, bool key, B data = {0, 0, 0, 3, 0x65, 0x88, 0x80}, std::optional<B> avcC = {}) {
    EncodedVideoPacket p;
    p.data = std::move(data);
    p.ptsMs = p.dtsMs = ms;
    p.isKeyframe = key;
    p.avcC = std::move(avcC);
    return p;
}

/// An avcC with one SPS (67 64 00 1F AA) and one PPS (68 EE 3C 80), 4-byte NAL lengths.
const B record{0x01, 0x64, 0x00, 0x1F, 0xFF, 0xE1, 0x00, 0x05, 0x67, 0x64, 0x00,
               0x1F, 0xAA, 0x01, 0x00, 0x04, 0x68, 0xEE, 0x3C, 0x80};

TEST(MPEGTSMuxer, FirstPictureWritesPATPMTAndSDTWithCorrectSectionsBeforeItsPES) {
    MPEGTSMuxer muxer("Show", B{0x11, 0x90});
    const auto out = packets(muxer.video(picture(0, false)));
    ASSERT_GE(out.size(), 4u);
    const uint16_t pids[] = {0x0000, 0x1000, 0x0011, 0x0100};
    const uint8_t tableIDs[] = {0x00, 0x02, 0x42};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].pid, pids[i]) << i;
        EXPECT_EQ(out[i].continuity, 0) << i;
        EXPECT_TRUE(out[i].start) << i;
    }
    for (size_t i = 0; i < 3; ++i) {
        const B& payload = out[i].payload;
        ASSERT_EQ(payload[0], 0x00);  // pointer field
        EXPECT_EQ(payload[1], tableIDs[i]);
        const size_t length = size_t(payload[2] & 0x0F) << 8 | payload[3];
        // The CRC over the whole section, its own CRC included, is 0.
        EXPECT_EQ(MPEGTSMuxer::crc32(std::span(payload).subspan(1, 3 + length)), 0u) << i;
        EXPECT_TRUE(std::all_of(payload.begin() + 4 + ptrdiff_t(length), payload.end(), [](uint8_t b) { return b == 0xFF; }));
    }
    EXPECT_EQ(B(out[0].payload.begin() + 1, out[0].payload.begin() + 17),
              (B{0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00, 0x00, 0x01, 0xF0, 0x00, 0x2A, 0xB1, 0x04, 0xB2}));
    EXPECT_EQ(out[2].payload[2] & 0xF0, 0xF0);  // the SDT's private indicator
    EXPECT_EQ(MPEGTSMuxer::crc32(B{'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0x0376E6E7u);
}

TEST(MPEGTSMuxer, TablesComeOnEveryKeyframeAndAfter400MsOfVideo) {
    MPEGTSMuxer muxer("Show", {});
    const auto tablesWith = [&](const EncodedVideoPacket& p) { return packets(muxer.video(p)).front().pid == 0; };
    EXPECT_TRUE(tablesWith(picture(1000, true)));
    EXPECT_TRUE(tablesWith(picture(1001, true)));
    EXPECT_FALSE(tablesWith(picture(1400, false)));  // 399 ms after the last tables
    EXPECT_TRUE(tablesWith(picture(1401, false)));   // 400 ms
    EXPECT_FALSE(tablesWith(picture(1500, false)));
    EXPECT_TRUE(tablesWith(picture(1501, true)));
    // Audio never writes them.
    EncodedAudioPacket sound{B(10, 0x21), 99'999};
    EXPECT_EQ(packets(muxer.audio(sound)).front().pid, 0x0101);
}

TEST(MPEGTSMuxer, StuffingFillsTheLastPacketOfAPES) {
    // An audio PES is 14 header bytes, 7 of ADTS and the frame.
    struct Case {
        size_t pesBytes;
        size_t packetCount;
        B lastAdaptation;  // with its length byte; empty for none
    };
    const Case cases[] = {
        {184, 1, {}},
        {183, 1, {0x00}},
        {182, 1, {0x01, 0x00}},
        {180, 1, {0x03, 0x00, 0xFF, 0xFF}},
        {185, 2, B{0xB6, 0x00}},
    };
    for (const Case& c : cases) {
        MPEGTSMuxer muxer("Show", {});
        const B bytes = muxer.audio({B(c.pesBytes - 21, 0xAB), 0});
        const auto out = packets(bytes);
        ASSERT_EQ(out.size(), c.packetCount) << c.pesBytes;
        const uint8_t* last = bytes.data() + bytes.size() - 188;
        if (c.lastAdaptation.empty()) {
            EXPECT_FALSE(out.back().hasAdaptation);
        } else {
            ASSERT_TRUE(out.back().hasAdaptation) << c.pesBytes;
            const size_t shown = std::min<size_t>(c.lastAdaptation.size(), 4);
            EXPECT_EQ(B(last + 4, last + 4 + shown), B(c.lastAdaptation.begin(), c.lastAdaptation.begin() + ptrdiff_t(shown)))
                << c.pesBytes;
            EXPECT_EQ(size_t(last[4]) + 1, 184 - (c.pesBytes - (c.packetCount - 1) * 184)) << c.pesBytes;
        }
        EXPECT_EQ(last[187], 0xAB) << "the payload ends the packet";
        for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].continuity, i);
    }
}

TEST(MPEGTSMuxer, KeyframesStartWithRandomAccessAndPCRAndCarryTheParameterSets) {
    MPEGTSMuxer muxer("Show", {});
    // The picture carries its own SPS, PPS and delimiter in band: they are replaced on keyframes.
    const B data{0, 0, 0, 2, 0x09, 0x10, 0, 0, 0, 2, 0x67, 0x01, 0, 0, 0, 3, 0x65, 0x88, 0x84};
    const auto out = packets(muxer.video(picture(0, true, data, record)));
    ASSERT_EQ(out.size(), 4u);
    const TSPacket& first = out[3];
    EXPECT_EQ(first.pid, 0x0100);
    // 14 header bytes, the delimiter, SPS, PPS and slice with start codes: 44 bytes of PES.
    ASSERT_EQ(first.adaptation.size(), 183u - 44);
    EXPECT_EQ(first.adaptation[0], 0x50);
    EXPECT_EQ(pcrOf(first), uint64_t(500) * 27'000);

    MPEGTransportStream demux;
    B all;
    MPEGTSMuxer again("Show", {});
    for (const auto& p : {picture(0, true, data, record), picture(33.3667, false, data), picture(66.7333, true, data, record)}) {
        const B bytes = again.video(p);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    const auto units = demux.demux(all, true);
    ASSERT_EQ(units.size(), 3u);
    const B key{0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x67, 0x64, 0x00, 0x1F, 0xAA, 0, 0, 0, 1, 0x68, 0xEE, 0x3C, 0x80,
                0, 0, 0, 1, 0x65, 0x88, 0x84};
    const B other{0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x67, 0x01, 0, 0, 0, 1, 0x65, 0x88, 0x84};
    EXPECT_EQ(units[0].data, key);
    EXPECT_EQ(units[1].data, other);  // only keyframes drop in-band parameter sets
    EXPECT_EQ(units[2].data, key);
    EXPECT_EQ(units[0].kind, MPEGTransportStream::Kind::h264());
}

TEST(MPEGTSMuxer, PESHeadersWriteTheShortFormWhenPTSEqualsDTS) {
    MPEGTSMuxer muxer("Show", {});
    auto same = packets(muxer.video(picture(0, false)));
    const B& pes = same[3].payload;
    EXPECT_EQ(B(pes.begin(), pes.begin() + 9), (B{0, 0, 1, 0xE0, 0, 0, 0x84, 0x80, 0x05}));
    EXPECT_EQ(pes[9] >> 4, 2);
    EXPECT_EQ(timestamps(pes).first, 90'000u);

    EncodedVideoPacket reordered = picture(100, false);
    reordered.dtsMs = 66.6;
    const auto both = packets(muxer.video(reordered));
    const B& pes2 = both[0].payload;
    EXPECT_EQ(B(pes2.begin() + 6, pes2.begin() + 9), (B{0x84, 0xC0, 0x0A}));
    EXPECT_EQ(pes2[9] >> 4, 3);
    EXPECT_EQ(pes2[14] >> 4, 1);
    EXPECT_EQ(timestamps(pes2), std::make_pair(uint64_t(99'000), uint64_t(95'994)));
    // Each timestamp byte group carries its marker bits.
    for (size_t i : {9, 11, 13, 14, 16, 18}) EXPECT_EQ(pes2[i] & 1, 1) << i;

    const auto audio = packets(muxer.audio({B(100, 0), 20.0}));
    EXPECT_EQ(B(audio[0].payload.begin(), audio[0].payload.begin() + 9), (B{0, 0, 1, 0xC0, 0, 115, 0x84, 0x80, 0x05}));
    EXPECT_EQ(timestamps(audio[0].payload).first, 91'800u);
}

TEST(MPEGTSMuxer, ServiceNamesAreCutAtACharacterBoundaryWithin60Bytes) {
    struct Case {
        std::string name;
        std::string written;
    };
    std::string euros, eurosCut, accents, accentsCut;
    for (int i = 0; i < 25; ++i) euros += "€";  // 75 bytes, 3 each
    for (int i = 0; i < 19; ++i) eurosCut += "€";
    for (int i = 0; i < 40; ++i) accents += "é";  // 80 bytes, 2 each
    for (int i = 0; i < 30; ++i) accentsCut += "é";
    const Case cases[] = {
        {std::string(70, 'x'), std::string(60, 'x')},
        {"Friday Final", "Friday Final"},
        {"a" + euros, "a" + eurosCut},  // 58 bytes: the next euro sign would end at byte 61
        {accents, accentsCut},
        {"", ""},
    };
    for (const Case& c : cases) {
        MPEGTSMuxer muxer(c.name, {});
        const auto out = packets(muxer.video(picture(0, true)));
        const B& sdt = out[2].payload;
        // pointer, table header (3), common (5), network (3), service id, flags, loop length (2),
        // tag, length, type, provider length, provider, name length, name
        const size_t providerAt = 1 + 3 + 5 + 3 + 2 + 1 + 2 + 4;
        ASSERT_EQ(sdt[providerAt - 1], 16);
        EXPECT_EQ(std::string(sdt.begin() + providerAt, sdt.begin() + providerAt + 16), "Velmorant Vazaro");
        const size_t nameLength = sdt[providerAt + 16];
        const std::string written(sdt.begin() + ptrdiff_t(providerAt + 17), sdt.begin() + ptrdiff_t(providerAt + 17 + nameLength));
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(decodeUTF8(written), written) << "valid UTF-8";
        EXPECT_EQ(sdt[providerAt - 3], nameLength + 16 + 3);  // descriptor length
    }
}

TEST(MPEGTSMuxer, ADTSHeadersFollowTheAudioSpecificConfig) {
    struct Case {
        B config;
        int objectType, rateIndex, channels;
    };
    const Case cases[] = {
        {{}, 2, 3, 2},
        {{0x12}, 2, 3, 2},
        {{0x11, 0x90}, 2, 3, 2},
        {{0x12, 0x08}, 2, 4, 1},   // LC, 44.1 kHz, mono
        {{0x0B, 0x98}, 1, 7, 3},   // Main, 22.05 kHz, three channels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectType * 100 + c.rateIndex * 10 + c.channels);
        MPEGTransportStream demux;
        MPEGTSMuxer fresh("Show", c.config);
        B bytes = fresh.video(picture(0, true));
        const B frame(300, 0x5A);
        const B audio = fresh.audio({frame, 0});
        bytes.insert(bytes.end(), audio.begin(), audio.end());
        const auto units = demux.demux(bytes, true);
        ASSERT_EQ(units.size(), 2u);
        // The audio PES has a length, so it completes first; the video one only at the end.
        ASSERT_EQ(units[0].kind, MPEGTransportStream::Kind::aac());
        const auto frames = ADTS::frames(units[0].data, 0);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].header.objectType, c.objectType);
        EXPECT_EQ(frames[0].header.sampleRateIndex, c.rateIndex);
        EXPECT_EQ(frames[0].header.channels, c.channels);
        EXPECT_EQ(frames[0].header.frameLength, 307);
        EXPECT_EQ(frames[0].payload, frame);
    }
    MPEGTSMuxer lc("Show", B{0x01});
    const B header = packets(lc.audio({B(1, 0), 0})).front().payload;
    EXPECT_EQ(B(header.begin() + 14, header.begin() + 21), (B{0xFF, 0xF1, 0x4C, 0x80, 0x01, 0x1F, 0xFC}));
}

/// The 90 kHz and 27 MHz clocks over long runs at the fractional rates: each picture's
/// timestamp stays within one tick of the exact rational time (no drift after a day), both
/// clocks only move forward (modulo the 33-bit wrap) and the PCR stays half a second behind.
TEST(MPEGTSMuxer, TimestampsAtFractionalRatesNeitherDriftNorStepBackAcrossTheWrap) {
    constexpr uint64_t wrap = uint64_t(1) << 33;
    for (const FrameRate rate : {FrameRate(1001, 30000), FrameRate(1001, 60000)}) {
        SCOPED_TRACE(rate.displayName());
        // Three stretches: the start, an hour in, and across the wrap of both clocks (26.5 h).
        const int64_t wrapFrame = int64_t(double(wrap - 90'000) / 90'000.0 * rate.fps());
        for (const int64_t firstFrame : {int64_t(0), rate.frames(3600.0), wrapFrame - 200}) {
            MPEGTSMuxer muxer("Show", {});
            std::optional<uint64_t> lastPTS, lastPCR;
            for (int64_t frame = firstFrame; frame < firstFrame + 400; ++frame) {
                const double ms = rate.seconds(frame) * 1000.0;
                const auto out = packets(muxer.video(picture(ms, frame % 60 == 0)));
                const TSPacket& pes = *std::find_if(out.begin(), out.end(), [](const TSPacket& t) { return t.pid == 0x100; });
                const auto [pts, dts] = timestamps(pes.payload);
                EXPECT_EQ(pts, dts);
                // Exact: (frame × duration / timescale + 1 s) × 90,000, wrapped.
                const __int128 exactTimes2 = (__int128(frame) * rate.duration * 180'000) / rate.timescale + 180'000;
                const uint64_t exact = uint64_t((exactTimes2 / 2) % wrap);
                const uint64_t difference = (pts - exact + wrap) % wrap;
                EXPECT_TRUE(difference <= 1 || difference == wrap - 1) << frame << ": " << pts << " vs " << exact;
                const auto pcr = pcrOf(pes);
                ASSERT_TRUE(pcr) << frame;
                const uint64_t pcrWrap = wrap * 300;
                // Half a second behind the decoding time, within a tick.
                const uint64_t lead = (dts * 300 + pcrWrap - *pcr) % pcrWrap;
                EXPECT_NEAR(double(lead), 45'000.0 * 300, 300.0) << frame;
                if (lastPTS) {
                    const uint64_t step = (pts - *lastPTS + wrap) % wrap;
                    EXPECT_NEAR(double(step), 90'000 / rate.fps(), 1.0) << frame;
                    const uint64_t pcrStep = (*pcr - *lastPCR + pcrWrap) % pcrWrap;
                    EXPECT_NEAR(double(pcrStep), 27'000'000 / rate.fps(), 1.0) << frame;
                }
                lastPTS = pts;
                lastPCR = pcr;
            }
        }
    }
    // Times before the stream's start never go below zero on the PCR; PTS wraps downwards.
    EXPECT_EQ(MPEGTSMuxer::pcr27M(-2000), 0u);
    EXPECT_EQ(MPEGTSMuxer::timestamp90k(-2000), wrap - 90'000);
    EXPECT_EQ(MPEGTSMuxer::timestamp90k(0.0055), 90'000u + 0);
    EXPECT_EQ(MPEGTSMuxer::timestamp90k(1.0 / 180.0), 90'001u);  // half a tick rounds away from zero
}

TEST(MPEGTSMuxer, MalformedRecordsAndPictureDataLoseOnlyWhatDoesNotFit) {
    using Sets = std::pair<std::vector<B>, std::vector<B>>;
    const auto sets = [](const B& avcC) -> std::optional<Sets> {
        const auto found = MPEGTSMuxer::parameterSets(avcC);
        if (!found) return std::nullopt;
        Sets out;
        for (auto s : found->sps) out.first.emplace_back(s.begin(), s.end());
        for (auto s : found->pps) out.second.emplace_back(s.begin(), s.end());
        return out;
    };
    const B sps{0x67, 0x64, 0x00, 0x1F, 0xAA}, pps{0x68, 0xEE, 0x3C, 0x80};
    struct Case {
        const char* name;
        B avcC;
        std::optional<Sets> expected;
    };
    const Case cases[] = {
        {"whole", record, Sets{{sps}, {pps}}},
        {"six bytes", B(record.begin(), record.begin() + 6), std::nullopt},
        {"sps past the end", B(record.begin(), record.begin() + 10), std::nullopt},
        {"sps length cut", B(record.begin(), record.begin() + 7), std::nullopt},
        {"no pps count", B(record.begin(), record.begin() + 13), Sets{{sps}, {}}},
        {"pps past the end", B(record.begin(), record.end() - 1), Sets{{sps}, {}}},
        {"two sps claimed", [] { B r = record; r[5] = 0xE2; return r; }(), std::nullopt},
        {"more pps claimed", [] { B r = record; r[13] = 5; return r; }(), Sets{{sps}, {pps}}},
        {"no sps", B{1, 0x64, 0, 0x1F, 0xFF, 0xE0, 0x01, 0x00, 0x04, 0x68, 0xEE, 0x3C, 0x80}, Sets{{}, {pps}}},
    };
    for (const Case& c : cases) EXPECT_EQ(sets(c.avcC), c.expected) << c.name;

    const auto units = [](const B& data, size_t lengthSize) {
        std::vector<B> out;
        for (auto u : MPEGTSMuxer::nalUnits(data, lengthSize)) out.emplace_back(u.begin(), u.end());
        return out;
    };
    EXPECT_EQ(units({0, 0, 0, 1, 0x65, 0, 0, 0, 2, 0x41, 0x9A}, 4), (std::vector<B>{{0x65}, {0x41, 0x9A}}));
    EXPECT_EQ(units({0, 0, 0, 1, 0x65, 0, 0, 0, 9, 0x41, 0x9A}, 4), (std::vector<B>{{0x65}}));  // runs past the end
    EXPECT_EQ(units({0, 0, 0, 1, 0x65, 0, 0}, 4), (std::vector<B>{{0x65}}));                  // length field cut
    EXPECT_EQ(units({0, 0, 0, 0, 0, 0, 0, 1, 0x65}, 4), (std::vector<B>{}));                  // zero length stops
    EXPECT_EQ(units({1, 0x65, 2, 0x41, 0x9A}, 1), (std::vector<B>{{0x65}, {0x41, 0x9A}}));
    EXPECT_EQ(units({1, 0x65}, 0), (std::vector<B>{}));
    EXPECT_EQ(units({0xFF, 0xFF, 0xFF, 0xFF}, 4), (std::vector<B>{}));

    // The length size comes from the record: a 2-byte record splits 2-byte lengths.
    B shortLengths = record;
    shortLengths[4] = 0xFD;
    MPEGTSMuxer muxer("Show", {});
    MPEGTransportStream demux;
    const auto got = demux.demux(muxer.video(picture(0, true, {0, 2, 0x65, 0x88}, shortLengths)), true);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(B(got[0].data.end() - 6, got[0].data.end()), (B{0, 0, 0, 1, 0x65, 0x88}));
}

/// Random records and picture data, over and over: every call gives whole packets and, in the
/// sanitizer build, never reads outside its input.
TEST(MPEGTSMuxer, RandomRecordsAndPictureDataGiveWholePackets) {
    std::mt19937 random(43);
    MPEGTSMuxer muxer("Show", {});
    for (int i = 0; i < 3000; ++i) {
        B avcC(random() % 40), data(random() % 600);
        for (auto& b : avcC) b = uint8_t(random());
        for (auto& b : data) b = uint8_t(random());
        if (i % 3 == 0 && data.size() > 4) data[0] = data[1] = 0, data[2] = uint8_t(random() % 3);  // plausible lengths
        const B out = muxer.video(picture(i * 16.68, i % 5 == 0, data, random() % 4 ? std::optional<B>(avcC) : std::nullopt));
        ASSERT_FALSE(out.empty());
        ASSERT_EQ(out.size() % 188, 0u);
        for (size_t at = 0; at < out.size(); at += 188) ASSERT_EQ(out[at], 0x47);
        const B sound = muxer.audio({data, i * 21.33});
        ASSERT_EQ(sound.size() % 188, 0u);
    }
}

// ---- read back by ffprobe and ffmpeg ----------------------------------------------------------

class MuxedStream : public ::testing::TestWithParam<FrameRate> {};

std::string lines(const fs::path& folder, const std::string& name) { return test::readText(folder / (name + ".out")); }

/// Ten seconds of encoder output muxed to a file: ffprobe finds H.264 and AAC starting about a
/// second in with every PTS and DTS as written, ffmpeg decodes it without a word, and a reader
/// that starts in the middle (at a packet that is no keyframe) still finds the picture size.
TEST_P(MuxedStream, FFprobeAndFFmpegReadEveryPacketAsWritten) {
    const auto ffprobe = test::PeerProcess::find("ffprobe");
    const auto ffmpeg = test::PeerProcess::find("ffmpeg");
    if (!ffprobe || !ffmpeg) {
        if (std::getenv("CI")) FAIL() << "ffprobe or ffmpeg is missing";
        GTEST_SKIP() << "ffprobe or ffmpeg is missing; scripts/setup installs it";
    }
    const FrameRate rate = GetParam();
    const auto stream = test::EncodedStream::make(320, 180, rate, 600'000, 10.0);
    ASSERT_GT(stream.video.size(), size_t(rate.fps() * 9));
    MPEGTSMuxer muxer("Take", stream.audioSpecificConfig);
    B bytes;
    std::vector<std::string> expected;  // "stream,pts,dts" as ffprobe prints them
    size_t midKeyframeStart = 0;
    for (const auto& item : stream.inOrder()) {
        B out;
        if (const auto* v = std::get_if<const EncodedVideoPacket*>(&item)) {
            if ((*v)->isKeyframe && (*v)->ptsMs > 5000 && !midKeyframeStart) midKeyframeStart = bytes.size();
            out = muxer.video(**v);
            const auto t = MPEGTSMuxer::timestamp90k((*v)->ptsMs);
            expected.push_back("0," + std::to_string(t) + "," + std::to_string(t));
        } else {
            const auto* a = std::get<const EncodedAudioPacket*>(item);
            out = muxer.audio(*a);
            const auto t = MPEGTSMuxer::timestamp90k(a->ptsMs);
            expected.push_back("1," + std::to_string(t) + "," + std::to_string(t));
        }
        bytes.insert(bytes.end(), out.begin(), out.end());
    }
    test::TemporaryFolder folder;
    test::writeText(folder.path() / "whole.ts", std::string(bytes.begin(), bytes.end()));

    ASSERT_EQ(test::runProgram({*ffprobe, "-v", "error", "-show_entries", "stream=codec_name,width,height,start_time:format=start_time",
                                "-of", "default=noprint_wrappers=1", (folder.path() / "whole.ts").string()},
                               folder.path()),
              0);
    const std::string probed = lines(folder.path(), "ffprobe");
    EXPECT_NE(probed.find("codec_name=h264\nwidth=320\nheight=180\nstart_time=1.0"), std::string::npos) << probed;
    EXPECT_NE(probed.find("codec_name=aac"), std::string::npos) << probed;

    ASSERT_EQ(test::runProgram({*ffprobe, "-v", "error", "-show_entries", "packet=stream_index,pts,dts", "-of", "csv=p=0",
                                (folder.path() / "whole.ts").string()},
                               folder.path()),
              0);
    std::vector<std::string> read;
    std::istringstream packetLines(lines(folder.path(), "ffprobe"));
    for (std::string line; std::getline(packetLines, line);) {
        while (!line.empty() && line.back() == ',') line.pop_back();  // empty side-data fields
        if (!line.empty()) read.push_back(line);
    }
    // ffprobe lists packets by the order their PES ended; compare each stream's sequence.
    const auto only = [](const std::vector<std::string>& all, char stream) {
        std::vector<std::string> out;
        for (const auto& l : all)
            if (l[0] == stream) out.push_back(l);
        return out;
    };
    for (const char stream : {'0', '1'}) {
        const auto got = only(read, stream), want = only(expected, stream);
        EXPECT_EQ(got.size(), want.size()) << stream;
        const auto [a, b] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
        if (a != got.end() && b != want.end()) ADD_FAILURE() << "packet " << (a - got.begin()) << ": " << *a << " vs " << *b;
    }

    ASSERT_EQ(test::runProgram({*ffmpeg, "-nostdin", "-v", "error", "-i", (folder.path() / "whole.ts").string(), "-f", "null", "-"},
                               folder.path()),
              0);
    EXPECT_EQ(test::readText(folder.path() / "ffmpeg.err"), "");

    // A late joiner: from the packet just before a keyframe five seconds in, less a few
    // packets, so the reader meets a cut picture first and the tables and parameter sets after.
    ASSERT_GT(midKeyframeStart, 188u * 20);
    const size_t cut = midKeyframeStart - 188 * 5;
    test::writeText(folder.path() / "late.ts", std::string(bytes.begin() + ptrdiff_t(cut), bytes.end()));
    ASSERT_EQ(test::runProgram({*ffprobe, "-v", "quiet", "-count_frames", "-select_streams", "v", "-show_entries",
                                "stream=width,height,nb_read_frames", "-of", "default=noprint_wrappers=1",
                                (folder.path() / "late.ts").string()},
                               folder.path()),
              0);
    const std::string late = lines(folder.path(), "ffprobe");
    EXPECT_NE(late.find("width=320\nheight=180"), std::string::npos) << late;
    const auto framesAt = late.find("nb_read_frames=");
    ASSERT_NE(framesAt, std::string::npos) << late;
    EXPECT_GT(std::stoi(late.substr(framesAt + 15)), int(rate.fps() * 4)) << late;
}

INSTANTIATE_TEST_SUITE_P(Rates, MuxedStream, ::testing::Values(FrameRate(1001, 30000), FrameRate(1001, 60000)),
                         [](const auto& info) { return info.param.fps() > 40 ? "p5994" : "p2997"; });

}  // namespace
}  // namespace velmorant
