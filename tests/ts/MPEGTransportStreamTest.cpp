#include <gtest/gtest.h>

#include <numeric>

#include "ingest/ts/MPEGTransportStream.h"
#include "ingest/ts/TimestampUnwrapper.h"
#include "support/MediaFixtures.h"
#include "support/TSPackets.h"

namespace velmorant {

void PrintTo(const MPEGTransportStream::Kind& kind, std::ostream* os) {
    static const char* names[] = {"h264", "hevc", "aac", "id3", "other"};
    *os << names[int(kind.type)];
    if (kind.type == MPEGTransportStream::Kind::Type::other) *os << "(" << int(kind.otherType) << ")";
}

namespace {

using Kind = MPEGTransportStream::Kind;
using test::Bytes;
using test::concat;
using test::packetize;
using test::pes;
using test::programTables;
using test::tsPacket;

const Bytes videoPayload = [] {
    Bytes b(500);
    std::iota(b.begin(), b.end(), uint8_t(0));
    return b;
}();
const Bytes audioPayload = {0xFF, 0xF1, 0x50, 0x80, 0x02, 0x1F, 0xFC, 0x21, 0x00};

// The tables of one program with H.264 on 0x100 and AAC on 0x101.
const Bytes program = programTables({{0x1B, 0x100}, {0x0F, 0x101}});

std::vector<int64_t> ptsOf(const std::vector<MPEGTransportStream::Packet>& packets) {
    std::vector<int64_t> out;
    for (const auto& p : packets) out.push_back(p.pts.value_or(-1));
    return out;
}

TEST(MPEGTransportStream, FindsProgramAndSplitsUnits) {
    MPEGTransportStream ts;
    const Bytes video = pes(0xE0, 0xC0, 183003, 180000, videoPayload, 0);
    const auto units = ts.demux(concat({program, packetize(0x100, video), packetize(0x101, pes(0xC0, 0x80, 180000, 0, audioPayload))}), true);
    EXPECT_EQ(ts.pmtPID, 0x1000);
    EXPECT_EQ(ts.streams, (std::map<int, Kind>{{0x100, Kind::h264()}, {0x101, Kind::aac()}}));
    ASSERT_EQ(units.size(), 2u);
    // The audio unit has its length and completes at its last byte; the video one at the end.
    EXPECT_EQ(units[0].kind, Kind::aac());
    EXPECT_EQ(units[0].data, audioPayload);
    EXPECT_EQ(units[0].pts, 180000);
    EXPECT_FALSE(units[0].dts);
    EXPECT_EQ(units[1].kind, Kind::h264());
    EXPECT_EQ(units[1].data, videoPayload);
    EXPECT_EQ(units[1].pts, 183003);
    EXPECT_EQ(units[1].dts, 180000);
    EXPECT_TRUE(ts.pending.empty());
}

TEST(MPEGTransportStream, StreamTypesMapToKinds) {
    MPEGTransportStream ts;
    ts.demux(programTables({{0x1B, 0x100}, {0x0F, 0x101}, {0x15, 0x102}, {0x86, 0x103}, {0x24, 0x104}}), false);
    EXPECT_EQ(ts.streams, (std::map<int, Kind>{{0x100, Kind::h264()},
                                               {0x101, Kind::aac()},
                                               {0x102, Kind::id3()},
                                               {0x103, Kind::other(0x86)},
                                               {0x104, Kind::hevc()}}));
    // A PMT section without entries keeps the map; one with entries replaces it whole.
    ts.demux(tsPacket(0x1000, true, test::pmtSection({})), false);
    EXPECT_EQ(ts.streams.size(), 5u);
    ts.demux(tsPacket(0x1000, true, test::pmtSection({{0x0F, 0x200}})), false);
    EXPECT_EQ(ts.streams, (std::map<int, Kind>{{0x200, Kind::aac()}}));
}

TEST(MPEGTransportStream, ProgramAssociation) {
    struct Case {
        const char* name;
        Bytes pat;
        std::optional<int> pmt;
    };
    const Case cases[] = {
        {"first program", test::patSection({{1, 0x1000}, {2, 0x1100}}), 0x1000},
        {"network PID skipped", test::patSection({{0, 0x0010}, {1, 0x1100}}), 0x1100},
        {"only the network PID", test::patSection({{0, 0x0010}}), std::nullopt},
        {"section length past the packet", test::patSection({{1, 0x1000}}, 1000), 0x1000},
        {"section length too short for one entry", test::patSection({{1, 0x1000}}, 8), std::nullopt},
        {"section length 0", test::patSection({{1, 0x1000}}, 0), std::nullopt},
        {"wrong table id", [] {
             Bytes b = test::patSection({{1, 0x1000}});
             b[1] = 0x02;
             return b;
         }(), std::nullopt},
        {"pointer field past the packet", [] {
             Bytes b = test::patSection({{1, 0x1000}});
             b[0] = 180;
             return b;
         }(), std::nullopt},
    };
    for (const Case& c : cases) {
        MPEGTransportStream ts;
        ts.demux(tsPacket(0, true, c.pat), false);
        EXPECT_EQ(ts.pmtPID, c.pmt) << c.name;
        // A table without the unit start is ignored.
        MPEGTransportStream continuation;
        continuation.demux(tsPacket(0, false, c.pat), false);
        EXPECT_FALSE(continuation.pmtPID) << c.name;
    }
}

TEST(MPEGTransportStream, ProgramMapLimits) {
    struct Case {
        const char* name;
        Bytes pmt;
        size_t streams;
    };
    const Case cases[] = {
        {"program info skipped", test::pmtSection({{0x1B, 0x100}}, 6), 1},
        {"program info past the packet", test::pmtSection({{0x1B, 0x100}}, 0xFFF), 0},
        // Read on to the packet's end: the unchecked CRC's zero bytes make a third entry.
        {"section length past the packet", test::pmtSection({{0x1B, 0x100}, {0x0F, 0x101}}, 0, 0xFFF), 3},
        {"section length cuts the second entry", test::pmtSection({{0x1B, 0x100}, {0x0F, 0x101}}, 0, 9 + 5 + 4), 1},
        {"ES info length past the packet", [] {
             Bytes b = test::pmtSection({{0x1B, 0x100}, {0x0F, 0x101}});
             b[1 + 12 + 3] = 0x0F;  // the first entry's ES_info_length: 0xFFF
             b[1 + 12 + 4] = 0xFF;
             return b;
         }(), 1},
    };
    for (const Case& c : cases) {
        MPEGTransportStream ts;
        ts.demux(concat({tsPacket(0, true, test::patSection({{1, 0x1000}})), tsPacket(0x1000, true, c.pmt)}), false);
        EXPECT_EQ(ts.streams.size(), c.streams) << c.name;
    }
}

TEST(MPEGTransportStream, PacketsThatCarryNothing) {
    const Bytes unit = pes(0xE0, 0x80, 9000, 0, Bytes(100, 0xAB), 0);
    struct Case {
        const char* name;
        Bytes packet;
    };
    const Case cases[] = {
        {"adaptation field only", tsPacket(0x100, true, unit, 2, 183)},
        {"adaptation field of 183 bytes fills the packet", tsPacket(0x100, true, unit, 3, 183)},
        {"adaptation field of 184 bytes", tsPacket(0x100, true, unit, 3, 184)},
        {"adaptation field of 255 bytes", tsPacket(0x100, true, unit, 3, 255)},
        {"PID not in the program map", tsPacket(0x300, true, unit)},
        {"continuation without a unit start", tsPacket(0x100, false, unit)},
    };
    for (const Case& c : cases) {
        MPEGTransportStream ts;
        ts.demux(program, false);
        EXPECT_TRUE(ts.demux(c.packet, true).empty()) << c.name;
        EXPECT_TRUE(ts.pending.empty()) << c.name;
    }
    // Control 3 with a short adaptation field carries its payload.
    MPEGTransportStream ts;
    const auto units = ts.demux(concat({program, tsPacket(0x100, true, unit, 3, 10)}), true);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].pts, 9000);
    // Elementary-stream packets before the first PMT are lost.
    MPEGTransportStream early;
    EXPECT_TRUE(early.demux(concat({packetize(0x100, unit), program}), true).empty());
}

TEST(MPEGTransportStream, ResynchronisesOnSyncBytes) {
    const Bytes unit = packetize(0x101, pes(0xC0, 0x80, 4500, 0, audioPayload));
    // A segment that starts with an ID3 tag is read from the first sync byte on.
    Bytes id3{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20};
    id3.resize(30, 0x11);
    MPEGTransportStream ts;
    EXPECT_EQ(ptsOf(ts.demux(concat({id3, program, unit}), true)), std::vector<int64_t>{4500});
    // Garbage between packets is skipped byte by byte.
    MPEGTransportStream gaps;
    EXPECT_EQ(ptsOf(gaps.demux(concat({program, Bytes(7, 0x00), unit, Bytes(3, 0x12)}), true)),
              std::vector<int64_t>{4500});
    // No sync byte, or less than a packet: nothing.
    MPEGTransportStream none;
    EXPECT_TRUE(none.demux(Bytes(1000, 0x00), true).empty());
    EXPECT_TRUE(none.demux(Bytes(187, 0x47), true).empty());
}

TEST(MPEGTransportStream, PartialPacketIsDroppedNotJoined) {
    MPEGTransportStream ts;
    ts.demux(program, false);
    const Bytes video = packetize(0x100, pes(0xE0, 0x80, 9000, 0, Bytes(150, 0x22), 0));  // one packet
    const Bytes audio = packetize(0x101, pes(0xC0, 0x80, 9000, 0, audioPayload));
    const Bytes both = concat({video, audio});
    // 282 bytes: the first packet and half of the second.
    const auto first = ts.demux(std::span(both).first(282), false);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(ts.pending.at(0x100).size(), 164u);
    // The rest of the second packet is not joined to the 94 bytes before it.
    const auto rest = ts.demux(std::span(both).subspan(282), true);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].kind, Kind::h264());
}

TEST(MPEGTransportStream, UnitsCompleteInOrder) {
    MPEGTransportStream ts;
    ts.demux(program, false);
    // Video units on 0x100 and audio units on 0x101 that are both open at the end; an audio unit
    // with its length completes first.
    const Bytes openAudio = packetize(0x101, pes(0xC0, 0x80, 3000, 0, audioPayload, 0));
    const Bytes openVideo = packetize(0x100, pes(0xE0, 0x80, 2000, 0, videoPayload, 0));
    const Bytes closedAudio = packetize(0x101, pes(0xC0, 0x80, 1000, 0, audioPayload));
    // Without endsUnits nothing open is handed out.
    EXPECT_EQ(ptsOf(ts.demux(concat({closedAudio, openAudio, openVideo}), false)), std::vector<int64_t>{1000});
    EXPECT_EQ(ts.pending.size(), 2u);
    // The next unit start of a PID completes its open unit; endsUnits completes the rest after
    // all others, in ascending PID order.
    const Bytes nextVideo = packetize(0x100, pes(0xE0, 0x80, 5000, 0, videoPayload, 0));
    const Bytes lateAudio = packetize(0x101, pes(0xC0, 0x80, 6000, 0, audioPayload, 0));
    EXPECT_EQ(ptsOf(ts.demux(concat({nextVideo, lateAudio}), true)), (std::vector<int64_t>{2000, 3000, 5000, 6000}));
    EXPECT_TRUE(ts.pending.empty());
}

TEST(MPEGTransportStream, TimestampFlags) {
    struct Case {
        uint8_t flags;
        bool pts, dts;
    };
    const Case cases[] = {{0x80, true, false}, {0xC0, true, true}, {0x40, false, false}, {0x00, false, false}};
    for (const Case& c : cases) {
        MPEGTransportStream ts;
        const int64_t pts = (int64_t(1) << 33) - 1, dts = 0x123456789;
        const auto units = ts.demux(concat({program, packetize(0x101, pes(0xC0, c.flags, pts, dts, audioPayload))}), true);
        ASSERT_EQ(units.size(), 1u) << int(c.flags);
        EXPECT_EQ(units[0].pts, c.pts ? std::optional<int64_t>(pts) : std::nullopt) << int(c.flags);
        EXPECT_EQ(units[0].dts, c.dts ? std::optional<int64_t>(dts) : std::nullopt) << int(c.flags);
        EXPECT_EQ(units[0].data, audioPayload) << int(c.flags);
    }
}

TEST(MPEGTransportStream, MalformedUnits) {
    struct Case {
        const char* name;
        Bytes unit;
        std::optional<size_t> dataSize;  // none: dropped
    };
    Bytes noStartCode = pes(0xE0, 0x80, 1, 0, videoPayload, 0);
    noStartCode[2] = 0x02;
    Bytes headerPastUnit = pes(0xC0, 0x80, 1, 0, Bytes(20, 1), 0);
    headerPastUnit[8] = 200;
    Bytes ptsCut{0x00, 0x00, 0x01, 0xC0, 0x00, 0x00, 0x80, 0xC0, 0x00, 0x21, 0x00, 0x01};
    const Case cases[] = {
        {"no start code", noStartCode, std::nullopt},
        {"PES header longer than the unit", headerPastUnit, std::nullopt},
        {"shorter than a PES header", Bytes{0x00, 0x00, 0x01, 0xC0, 0x00, 0x00, 0x80, 0x80, 0x00}, std::nullopt},
        {"timestamp flags but too short for them", ptsCut, 3},
        {"PES length past the unit: handed out shorter at the end", pes(0xC0, 0x80, 1, 0, Bytes(20, 1), 60000), 20},
    };
    for (const Case& c : cases) {
        MPEGTransportStream ts;
        const auto units = ts.demux(concat({program, packetize(0x101, c.unit)}), true);
        ASSERT_EQ(units.size(), c.dataSize ? 1u : 0u) << c.name;
        if (c.dataSize) {
            EXPECT_EQ(units[0].data.size(), *c.dataSize) << c.name;
        }
    }
    // The trailing payload stuffing of a packet stays at the end of the data.
    MPEGTransportStream ts;
    Bytes stuffed = pes(0xE0, 0x80, 1, 0, Bytes(10, 7), 0);
    const auto units = ts.demux(concat({program, tsPacket(0x100, true, stuffed)}), true);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].data.size(), 184u - 14u);
}

TEST(MPEGTransportStream, ContinuityCountersAreNotChecked) {
    MPEGTransportStream ts;
    const Bytes good = packetize(0x100, pes(0xE0, 0x80, 9000, 0, videoPayload, 0));
    Bytes skipped = good;
    for (size_t p = 0; p < skipped.size(); p += 188) skipped[p + 3] = uint8_t((skipped[p + 3] & 0xF0) | ((p / 188 * 5) & 0x0F));
    const auto units = ts.demux(concat({program, skipped}), true);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].data, videoPayload);
    // A lost packet inside a unit is not seen: the unit is handed out shorter.
    Bytes lost = good;
    lost.erase(lost.begin() + 188, lost.begin() + 376);
    const auto shorter = ts.demux(concat({program, lost}), true);
    ASSERT_EQ(shorter.size(), 1u);
    EXPECT_EQ(shorter[0].data.size(), videoPayload.size() - 184);
}

TEST(MPEGTransportStream, UnitWhosePIDLeftTheMapIsDropped) {
    MPEGTransportStream ts;
    ts.demux(concat({program, packetize(0x100, pes(0xE0, 0x80, 9000, 0, videoPayload, 0))}), false);
    ASSERT_EQ(ts.pending.size(), 1u);
    ts.demux(tsPacket(0x1000, true, test::pmtSection({{0x1B, 0x200}})), false);
    EXPECT_TRUE(ts.demux({}, true).empty());
    EXPECT_TRUE(ts.pending.empty());
}

TEST(MPEGTransportStream, OpenUnitIsCappedForContinuousReaders) {
    // A video PID with PES length 0 and no further unit start, read as a continuous stream (whole
    // packets, units never ended by the caller): the open unit stops growing at the cap.
    MPEGTransportStream ts;
    ts.demux(program, false);
    ts.demux(tsPacket(0x100, true, pes(0xE0, 0x80, 9000, 0, Bytes(170, 0x33), 0)), false);
    const Bytes continuation = [] {
        Bytes b;
        for (int i = 0; i < 1000; ++i) {
            const Bytes p = tsPacket(0x100, false, Bytes(184, uint8_t(i)));
            b.insert(b.end(), p.begin(), p.end());
        }
        return b;
    }();
    size_t largest = 0;
    bool dropped = false;
    for (int call = 0; call < 60 && !dropped; ++call) {  // 60 × 184,000 bytes > 8 MiB
        EXPECT_TRUE(ts.demux(continuation, false).empty());
        const auto it = ts.pending.find(0x100);
        if (it == ts.pending.end()) {
            dropped = true;
        } else {
            largest = std::max(largest, it->second.size());
        }
    }
    EXPECT_TRUE(dropped);
    EXPECT_LE(largest, MPEGTransportStream::maxUnitBytes);
    EXPECT_GT(largest, MPEGTransportStream::maxUnitBytes - continuation.size());
    // Further packets of the PID are ignored until its next unit start, which reads normally.
    ts.demux(continuation, false);
    EXPECT_FALSE(ts.pending.contains(0x100));
    const auto units = ts.demux(packetize(0x100, pes(0xE0, 0x80, 12003, 0, videoPayload, 0)), true);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].pts, 12003);
    EXPECT_EQ(units[0].data, videoPayload);
}

TEST(TimestampUnwrapper, ContinuesAcrossTheWrap) {
    TimestampUnwrapper clock;
    EXPECT_EQ(clock.unwrap(8'589'934'000), 8'589'934'000);
    EXPECT_EQ(clock.unwrap(100), 8'589'934'692);  // 100 + 2^33
    EXPECT_EQ(clock.unwrap(8'589'933'000), 8'589'933'000);  // before the wrap again: offset back to 0
    EXPECT_EQ(clock.offset, 0);
    // Jumps below 2^32 either way are no wrap.
    TimestampUnwrapper jumps;
    EXPECT_EQ(jumps.unwrap(5'000'000'000), 5'000'000'000);
    EXPECT_EQ(jumps.unwrap(1'000'000'000), 1'000'000'000);
    EXPECT_EQ(jumps.unwrap(5'200'000'000), 5'200'000'000);
    // Two forward wraps add up.
    TimestampUnwrapper twice;
    for (int64_t t = 0; t < 3 * TimestampUnwrapper::wrap; t += (int64_t(1) << 31))
        EXPECT_EQ(twice.unwrap(t % TimestampUnwrapper::wrap), t);
}

TEST(MPEGTransportStreamFixtures, FFmpegStreamsSplitByKind) {
    REQUIRE_FFMPEG();
    struct Case {
        const char* name;
        test::VideoFixture video;
        Kind pictures;
    };
    const Case cases[] = {
        {"H.264 with sound at 29.97", {.frames = 30, .audioRate = 48000}, Kind::h264()},
        {"HEVC at 59.94", {.rate = FrameRate(1001, 60000), .frames = 30, .codec = "libx265"}, Kind::hevc()},
    };
    for (const Case& c : cases) {
        const auto ts = test::makeVideo(c.video);
        const auto units = test::unitsOf(ts, c.pictures);
        EXPECT_EQ(units.size(), size_t(c.video.frames)) << c.name;
        MPEGTransportStream demuxer;
        demuxer.demux(ts, true);
        EXPECT_EQ(demuxer.streams.size(), c.video.audioRate ? 2u : 1u) << c.name;
        EXPECT_EQ(demuxer.streams.at(0x100), c.pictures) << c.name;  // ffmpeg's first PID
        // Every unit of a picture starts with a start code; timestamps step by the frame period.
        for (size_t i = 0; i < units.size(); ++i) {
            ASSERT_GE(units[i].data.size(), 4u) << c.name;
            EXPECT_EQ(units[i].data[0], 0) << c.name;
        }
        std::vector<int64_t> sorted;
        for (const auto& u : units) sorted.push_back(u.pts);
        std::sort(sorted.begin(), sorted.end());
        const double period = 90000.0 * c.video.rate.duration / c.video.rate.timescale;
        for (size_t i = 1; i < sorted.size(); ++i) EXPECT_NEAR(double(sorted[i] - sorted[i - 1]), period, 1) << c.name;
        if (c.video.audioRate) {
            EXPECT_FALSE(test::unitsOf(ts, Kind::aac()).empty()) << c.name;
        }
    }
    // Fed in pieces of whole packets, units stay open across calls and come out the same.
    const auto ts = test::makeVideo({.frames = 30, .audioRate = 44100});
    MPEGTransportStream whole, pieces;
    const auto expected = whole.demux(ts, true);
    std::vector<MPEGTransportStream::Packet> got;
    for (size_t at = 0; at < ts.size(); at += 188 * 7) {
        const size_t size = std::min<size_t>(188 * 7, ts.size() - at);
        auto part = pieces.demux(std::span(ts).subspan(at, size), at + size == ts.size());
        for (auto& p : part) got.push_back(std::move(p));
    }
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, expected[i].kind);
        EXPECT_EQ(got[i].pts, expected[i].pts);
        EXPECT_EQ(got[i].data, expected[i].data);
    }
}

}  // namespace
}  // namespace velmorant
