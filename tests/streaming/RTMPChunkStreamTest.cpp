// The chunk stream: the bytes the writer gives for each message, and the reader putting
// messages back together from pieces of any size.
#include <gtest/gtest.h>

#include <numeric>

#include "SRTTestBytes.h"
#include "streaming/RTMPChunkReader.h"
#include "streaming/RTMPChunkWriter.h"

namespace velmorant {
namespace {

using SRT::test::hex;
using Message = RTMPChunkReader::Message;

// The values count up in a uint8_t and go back to 0 after 255, so from seed 0 the byte at index
// 256 is 0 again.
Bytes pattern(size_t count, uint8_t seed = 0) {
    Bytes out(count);
    std::iota(out.begin(), out.end(), seed);
    return out;
}

// The range must lie within `bytes`; nothing here checks it.
Bytes slice(const Bytes& bytes, size_t from, size_t count) {
    return Bytes(bytes.begin() + ptrdiff_t(from), bytes.begin() + ptrdiff_t(from + count));
}

// Each call uses a new writer, so nothing carries over from one message to the next.
Bytes chunks(const RTMPMessage& message, int chunkSize) {
    RTMPChunkWriter writer;
    writer.chunkSize = chunkSize;
    return writer.chunks(message);
}

TEST(RTMPChunkWriter, CutsAMessageIntoChunksWithContinuationHeaders) {
    const Bytes payload = pattern(10'000);
    const Bytes out = chunks({6, RTMPMessageType::video, 40, 1, payload}, 4096);
    // 10,000 bytes are cut into 4096 + 4096 + 1808. The first chunk has a 12-byte header and the
    // two others one byte each, 10,014 bytes in all.
    ASSERT_EQ(out.size(), 12u + 4096 + 1 + 4096 + 1 + 1808);
    // Format 0 on chunk stream 6, timestamp 40 (0x28), length 10,000 (0x2710), type 9, then
    // message stream 1. The stream id is little-endian, unlike the other numbers.
    EXPECT_EQ(slice(out, 0, 12), hex("06 000028 002710 09 01000000"));
    EXPECT_EQ(slice(out, 12, 4096), slice(payload, 0, 4096));
    // A continuation is format 3 in the top two bits with the chunk stream id below: 3 << 6 | 6 =
    // 0xC6.
    EXPECT_EQ(out[12 + 4096], 0xC6);
    EXPECT_EQ(slice(out, 12 + 4097, 4096), slice(payload, 4096, 4096));
    EXPECT_EQ(out[12 + 4097 + 4096], 0xC6);
    EXPECT_EQ(slice(out, 12 + 2 * 4097, 1808), slice(payload, 8192, 1808));
}

TEST(RTMPChunkWriter, WritesExtendedTimestampsFrom0xFFFFFFOnAndRepeatsThemAfterEveryContinuation) {
    const Bytes payload = pattern(300);
    const Bytes out = chunks({4, RTMPMessageType::audio, 16'777'216, 1, payload}, 128);
    // 16,777,216 is 0x01000000 and does not fit three bytes, so that field holds FFFFFF and the
    // real value follows the header. Of the two equal groups at the end, the first is stream 1 in
    // little-endian, the second the timestamp in big-endian.
    EXPECT_EQ(slice(out, 0, 16), hex("04 FFFFFF 00012C 08 01000000 01000000"));
    EXPECT_EQ(slice(out, 16 + 128, 5), hex("C4 01000000"));
    EXPECT_EQ(slice(out, 16 + 128 + 5 + 128, 5), hex("C4 01000000"));
    // 300 bytes make chunks of 128, 128 and 44, so two continuations, each with one header byte
    // and the four timestamp bytes.
    EXPECT_EQ(out.size(), 16u + 300 + 2 * 5);

    // 0xFFFFFE is the last timestamp that fits the short field. 0xFFFFFF itself needs the extended
    // form, because in the short field it is the marker for it.
    const Bytes below = chunks({4, RTMPMessageType::audio, 0xFFFFFE, 1, pattern(2)}, 128);
    EXPECT_EQ(below, hex("04 FFFFFE 000002 08 01000000 0001"));
    const Bytes at = chunks({4, RTMPMessageType::audio, 0xFFFFFF, 1, {}}, 128);
    EXPECT_EQ(at, hex("04 FFFFFF 000000 08 01000000 00FFFFFF"));
}

TEST(RTMPChunkWriter, BasicHeadersAndEmptyPayloads) {
    EXPECT_EQ(RTMPChunkWriter::basicHeader(0, 2), hex("02"));
    EXPECT_EQ(RTMPChunkWriter::basicHeader(3, 63), hex("FF"));
    // From 64 on, the low six bits are 0 and a second byte holds the id less 64. That reaches 319,
    // which is 64 + 255.
    EXPECT_EQ(RTMPChunkWriter::basicHeader(0, 64), hex("0000"));
    EXPECT_EQ(RTMPChunkWriter::basicHeader(1, 319), hex("40FF"));
    // From 320 on, the low six bits are 1 and the id less 64 takes two bytes, low byte first: 320
    // gives 256, written 00 01. The largest id, 65,599, gives FFFF.
    EXPECT_EQ(RTMPChunkWriter::basicHeader(0, 320), hex("010001"));
    EXPECT_EQ(RTMPChunkWriter::basicHeader(3, 65'599), hex("C1FFFF"));
    EXPECT_EQ(chunks({2, RTMPMessageType::setChunkSize, 0, 0, {}}, 128), hex("02 000000 000000 01 00000000"));
    // A writer whose chunk size is 0 or less still makes progress, one byte per chunk.
    EXPECT_EQ(chunks({3, RTMPMessageType::commandAMF0, 0, 0, hex("AABB")}, 0), hex("03 000000 000002 14 00000000 AA C3 BB"));
}

TEST(RTMPChunkReader, ByteAtATimeYieldsTheMessageOnceOnTheLastByte) {
    const Bytes payload = pattern(1000, 7);
    // The timestamp is above 0xFFFFFF, so the feed also splits extended timestamps between calls,
    // both in the first header and in the continuations.
    const Bytes wire = chunks({6, RTMPMessageType::video, 16'777'300, 9, payload}, 128);
    RTMPChunkReader reader;
    std::vector<Message> got;
    for (size_t i = 0; i < wire.size(); ++i) {
        auto messages = reader.feed(ByteView(&wire[i], 1));
        if (i + 1 < wire.size()) ASSERT_TRUE(messages.empty()) << i;
        got.insert(got.end(), messages.begin(), messages.end());
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Message{6, 9, 16'777'300, 9, payload}));
    EXPECT_EQ(reader.bytesReceived(), wire.size());
    EXPECT_EQ(reader.heldBytes(), 0u);
}

TEST(RTMPChunkReader, ReassemblesInterleavedChunkStreamsSeparately) {
    const Bytes a = pattern(300, 1), b = pattern(200, 100);
    const Bytes wireA = chunks({4, RTMPMessageType::audio, 10, 1, a}, 128);  // 12+128, 1+128, 1+44
    const Bytes wireB = chunks({6, RTMPMessageType::video, 20, 1, b}, 128);  // 12+128, 1+72
    Bytes wire;
    const auto add = [&](const Bytes& from, size_t at, size_t count) {
        wire.insert(wire.end(), from.begin() + ptrdiff_t(at), from.begin() + ptrdiff_t(at + count));
    };
    // The pieces end on chunk boundaries: `wireA` is 140 + 129 + 45 bytes and `wireB` 140 + 73.
    // Chunks of different streams may alternate, but one chunk may not be split by another.
    add(wireA, 0, 140);
    add(wireB, 0, 140);
    add(wireA, 140, 129);
    add(wireB, 140, 73);  // b completes first
    add(wireA, 269, 45);
    RTMPChunkReader reader;
    const auto messages = reader.feed(wire);
    // Messages come back in the order they are completed, not the order they were begun.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], (Message{6, 9, 20, 1, b}));
    EXPECT_EQ(messages[1], (Message{4, 8, 10, 1, a}));
}

TEST(RTMPChunkReader, HeaderFormatsCarryTimestampsAndDeltas) {
    // Type 0 at 1000, type 1 with delta 40, type 3 starting a message adds 40 again, type 2
    // with delta 32, then type 3 chunks that only continue a message change nothing.
    RTMPChunkReader plain;
    // The top two bits of 05, 45, 85 and C5 select the format, and fields a format lacks are taken
    // from the chunk stream's previous header. C5 CC thus has length 1 and type 0x12 from the
    // chunk before it.
    const auto got = plain.feed(hex("05 0003E8 000002 12 01000000 AAAA"
                                    "45 000028 000001 12 BB"
                                    "C5 CC"
                                    "85 000020 DD"
                                    "45 000001 000003 12 EE"));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].timestamp, 1000u);
    EXPECT_EQ(got[1].timestamp, 1040u);
    EXPECT_EQ(got[2].timestamp, 1080u);
    EXPECT_EQ(got[2].payload, hex("CC"));
    EXPECT_EQ(got[3].timestamp, 1112u);
    // 3-byte message, 1 byte so far; two continuation chunks keep its timestamp.
    plain.chunkSize = 1;
    // With the size lowered to 1, the chunk begun above is over after its single byte, so C5 is
    // read as a header and not as payload. The timestamp stays 1112 + 1 = 1113.
    const auto last = plain.feed(hex("C5 EE C5 EE"));
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0], (Message{5, 0x12, 1113, 1, hex("EEEEEE")}));
}

TEST(RTMPChunkReader, TimestampsWrapModulo32Bits) {
    RTMPChunkReader reader;
    // The second chunk carries only a delta and keeps the length 0, so it completes a message
    // without payload. 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits leave 0x10.
    const auto got = reader.feed(hex("04 FFFFFF 000000 08 01000000 FFFFFFF0"  // extended ts 0xFFFFFFF0
                                     "84 000020"));                          // delta 32 wraps to 16
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].timestamp, 0xFFFFFFF0u);
    EXPECT_EQ(got[1].timestamp, 16u);
}

TEST(RTMPChunkReader, ConsumesRepeatedExtendedTimestampsOnContinuations) {
    const Bytes payload = pattern(300);
    // Both continuations repeat the four timestamp bytes; a reader that did not skip them would
    // put them into the payload.
    const Bytes wire = chunks({4, RTMPMessageType::audio, 0x12345678, 1, payload}, 128);
    RTMPChunkReader reader;
    const auto got = reader.feed(wire);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Message{4, 8, 0x12345678, 1, payload}));
}

TEST(RTMPChunkReader, TwoMessagesInOneFeedComeBackInOrder) {
    Bytes wire = chunks({3, RTMPMessageType::commandAMF0, 0, 0, hex("01")}, 128);
    const Bytes second = chunks({3, RTMPMessageType::commandAMF0, 5, 0, hex("02")}, 128);
    wire.insert(wire.end(), second.begin(), second.end());
    RTMPChunkReader reader;
    const auto got = reader.feed(wire);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].payload, hex("01"));
    EXPECT_EQ(got[1].payload, hex("02"));
}

TEST(RTMPChunkReader, ChunkSizeZeroOrNegativeTakesOneByteAChunk) {
    for (int size : {0, -5}) {
        RTMPChunkReader reader;
        reader.chunkSize = size;
        // One byte per chunk is the same minimum the writer uses, so the two still agree at such
        // sizes.
        const auto got = reader.feed(hex("03 000000 000003 14 00000000 AA C3 BB C3 CC"));
        ASSERT_EQ(got.size(), 1u) << size;
        EXPECT_EQ(got[0].payload, hex("AABBCC"));
    }
}

TEST(RTMPChunkReader, ZeroLengthMessagesCompleteAtOnce) {
    RTMPChunkReader reader;
    // With length 0 there is no payload to wait for: the last header byte completes the message.
    const auto got = reader.feed(hex("02 000000 000000 03 00000000"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Message{2, 3, 0, 0, {}}));
}

TEST(RTMPChunkReader, ANewLengthMidMessageDiscardsThePartialMessage) {
    RTMPChunkReader reader;
    reader.chunkSize = 2;
    EXPECT_TRUE(reader.feed(hex("03 000000 000004 14 00000000 AABB")).empty());
    EXPECT_EQ(reader.heldBytes(), 2u);
    // Two bytes of the first message are still due, but a format 1 header announces a length of 2.
    // It starts a new message, whose timestamp is 0 plus the delta 0x10 and whose stream id is
    // kept.
    const auto got = reader.feed(hex("43 000010 000002 14 CCDD"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Message{3, 0x14, 16, 0, hex("CCDD")}));
    EXPECT_EQ(reader.heldBytes(), 0u);
}

TEST(RTMPChunkReader, ASetChunkSizeAppliesToTheChunksAfterItInTheSameFeed) {
    // A server commonly writes its set chunk size and the next, larger message in one go.
    const Bytes command = pattern(300);
    // 0x00001000 is 4096. A reader still at 128 would take byte 128 of the next message's payload
    // for a chunk header.
    Bytes wire = chunks({2, RTMPMessageType::setChunkSize, 0, 0, hex("00001000")}, 128);
    const Bytes big = chunks({3, RTMPMessageType::commandAMF0, 0, 0, command}, 4096);
    wire.insert(wire.end(), big.begin(), big.end());
    RTMPChunkReader reader;
    const auto got = reader.feed(wire);
    ASSERT_EQ(got.size(), 2u);
    // The reader applies the new size itself and still returns the message to its caller.
    EXPECT_EQ(reader.chunkSize, 4096);
    EXPECT_EQ(got[1].payload, command);
}

TEST(RTMPChunkReader, AnnouncedChunkSizesAreClamped) {
    EXPECT_EQ(RTMPChunkReader::clampedChunkSize(0), 1);
    EXPECT_EQ(RTMPChunkReader::clampedChunkSize(4096), 4096);
    // The upper limit is 0xFFFFFF, the longest message a three-byte length can announce, so a
    // larger chunk could not be filled.
    EXPECT_EQ(RTMPChunkReader::clampedChunkSize(2'147'483'647), 16'777'215);
    // All bits set must count as a huge size and give the upper limit, not be taken for -1 and
    // give 1.
    EXPECT_EQ(RTMPChunkReader::clampedChunkSize(0xFFFFFFFF), 16'777'215);
}

TEST(RTMPChunkReader, StopsOnceUnfinishedMessagesHoldMoreThanFourMebibytes) {
    // Many chunk streams, each with a message of 0xFFFFFF bytes begun and never finished.
    RTMPChunkReader reader;
    // Each stream's 65,536 bytes then fit one chunk, with no continuation headers among them.
    reader.chunkSize = 65'536;
    Bytes payload(65'536, 0x55);
    uint32_t csid = 64;
    // The bound on the id ends the loop even if the reader does not report a failure.
    while (!reader.failure() && csid < 65'599) {
        Bytes wire = RTMPChunkWriter::basicHeader(0, csid++);
        const Bytes header = hex("000000 FFFFFF 09 01000000");
        wire.insert(wire.end(), header.begin(), header.end());
        wire.insert(wire.end(), payload.begin(), payload.end());
        EXPECT_TRUE(reader.feed(wire).empty());
    }
    ASSERT_TRUE(reader.failure());
    EXPECT_EQ(*reader.failure(), "the server sent more than 4 MiB of unfinished messages");
    // 4 MiB is 64 payloads of 65,536 bytes. The 64th reaches the limit exactly and the 65th passes
    // it, hence the one more.
    EXPECT_LE(csid - 64, 4u * 1024 * 1024 / 65'536 + 1);
    // On failure the partial messages are let go, so nothing stays held.
    EXPECT_EQ(reader.heldBytes(), 0u);
    // It reads nothing more, but still counts what arrives.
    const uint64_t before = reader.bytesReceived();
    EXPECT_TRUE(reader.feed(hex("02 000000 000000 03 00000000")).empty());
    EXPECT_EQ(reader.bytesReceived(), before + 12);
}

}  // namespace
}  // namespace velmorant
