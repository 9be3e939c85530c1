// What a broken or hostile server can send: the AMF0 decoder and the chunk reader give their
// quiet results for damaged input, never crash (the sanitizer build checks every read), and
// never size memory by a length or count read from the wire.
#include <gtest/gtest.h>

#include <random>

#include "LargestAllocation.h"
#include "SRTTestBytes.h"
#include "streaming/AMF0.h"
#include "streaming/RTMPChunkReader.h"
#include "streaming/RTMPChunkWriter.h"

namespace velmorant {
namespace {

using SRT::test::hex;

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Generous per-byte room for the values and messages built from the input itself.
size_t allowance(size_t inputSize) { return 256 * inputSize + 4096; }

TEST(MalformedInput, AMF0CountsAndLengthsFromTheWireAllocateNothingOfTheirSize) {
    struct Case {
        const char* name;
        Bytes bytes;
        size_t values;
    };
    Bytes nested;
    for (int i = 0; i < 33; ++i) nested.insert(nested.end(), {0x03, 0x00, 0x01, 0x61});
    nested.push_back(0x05);
    const Case cases[] = {
        {"strict array of 0xFFFFFFFF elements", hex("0A FFFFFFFF 05 05"), 0},
        {"ecma array of 0xFFFFFFFF pairs", hex("08 FFFFFFFF 0001 61 05 000009"), 1},
        {"long string of 0xFFFFFFFF bytes", hex("0C FFFFFFFF 6162"), 0},
        {"string of 0xFFFF bytes", hex("02 FFFF 6162"), 0},
        {"key of 0xFFFF bytes", hex("03 FFFF 61"), 0},
        {"33 levels of objects, cut", nested, 0},
        {"number cut short", hex("00 01"), 0},
        {"unknown marker", hex("11"), 0},
    };
    for (const Case& c : cases) {
        std::vector<AMF0Value> values;
        size_t largest;
        {
            test::LargestAllocation probe;
            values = AMF0::decode(c.bytes);
            largest = probe.bytes();
        }
        EXPECT_EQ(values.size(), c.values) << c.name;
        EXPECT_LE(largest, allowance(c.bytes.size())) << c.name;
    }
}

TEST(MalformedInput, ChunkHeadersFromTheWireAllocateNothingOfTheirSize) {
    struct Case {
        const char* name;
        Bytes bytes;
        size_t messages;
        size_t held;
    };
    const Case cases[] = {
        {"message length 0xFFFFFF, a few bytes of it", hex("03 000000 FFFFFF 14 00000000 AABBCC"), 0, 15},
        {"extended timestamp cut short", hex("04 FFFFFF 000004 08 01000000 0000"), 0, 14},
        {"basic header of three bytes cut short", hex("01 FF"), 0, 2},
        {"message header cut short", hex("03 000000 0000"), 0, 6},
        {"chunk stream 65,599, continuation on a new stream", hex("C1 FFFF"), 1, 0},
        {"chunk stream 65,599, full header",
         hex("01 FFFF 000000 000002 14 00000000 AABB"), 1, 0},
        {"fmt 3 with an extended timestamp cut short",
         join({hex("04 FFFFFF 000100 08 01000000 00000001"), Bytes(128, 0), hex("C4 0000")}), 0, 128 + 3},
    };
    for (const Case& c : cases) {
        RTMPChunkReader reader;
        std::vector<RTMPChunkReader::Message> messages;
        size_t largest;
        {
            test::LargestAllocation probe;
            messages = reader.feed(c.bytes);
            largest = probe.bytes();
        }
        EXPECT_EQ(messages.size(), c.messages) << c.name;
        EXPECT_EQ(reader.heldBytes(), c.held) << c.name;
        EXPECT_FALSE(reader.failure()) << c.name;
        EXPECT_LE(largest, allowance(c.bytes.size())) << c.name;
    }
    RTMPChunkReader reader;
    const auto got = reader.feed(hex("01 FFFF 000000 000002 14 00000000 AABB"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].csid, 65'599u);
}

// Valid inputs to mutate: commands a server sends, as AMF0 and as chunks.
std::vector<Bytes> seeds() {
    const Bytes result = AMF0::encode(
        {AMF0Value::string("_result"), AMF0Value::number(1),
         AMF0Value::object({{"fmsVer", AMF0Value::string("FMS/3,0,1,123")}, {"capabilities", AMF0Value::number(31)}}),
         AMF0Value::object({{"level", AMF0Value::string("status")},
                            {"code", AMF0Value::string("NetConnection.Connect.Success")},
                            {"list", AMF0Value::strictArray({AMF0Value::boolean(true), AMF0Value::undefined()})},
                            {"meta", AMF0Value::ecmaArray({{"a", AMF0Value::number(2)}})}})});
    RTMPChunkWriter writer;
    Bytes chunked = writer.chunks({3, RTMPMessageType::commandAMF0, 0x1000000, 1, result});
    const Bytes control = writer.chunks({2, RTMPMessageType::setChunkSize, 0, 0, hex("00000040")});
    chunked.insert(chunked.end(), control.begin(), control.end());
    const Bytes more = writer.chunks({320, RTMPMessageType::audio, 7, 1, Bytes(300, 1)});
    chunked.insert(chunked.end(), more.begin(), more.end());
    return {result, chunked};
}

TEST(MalformedInput, RandomAndMutatedInputNeverCrashesOrHoldsMoreThanItWasFed) {
    std::mt19937 random(20240611);
    const std::vector<Bytes> valid = seeds();
    for (int round = 0; round < 3000; ++round) {
        Bytes input;
        if (round % 2 == 0) {
            input.resize(random() % 600);
            for (uint8_t& b : input) b = uint8_t(random());
        } else {
            input = valid[random() % valid.size()];
            const int edits = 1 + int(random() % 8);
            for (int e = 0; e < edits && !input.empty(); ++e) {
                switch (random() % 3) {
                case 0: input[random() % input.size()] = uint8_t(random()); break;
                case 1: input.resize(random() % input.size()); break;
                default: input.insert(input.begin() + ptrdiff_t(random() % input.size()), uint8_t(random())); break;
                }
            }
        }
        size_t largest;
        {
            test::LargestAllocation probe;
            const auto values = AMF0::decode(input);
            largest = probe.bytes();
            for (const AMF0Value& value : values) (void)value.description();
        }
        ASSERT_LE(largest, allowance(input.size())) << round;

        RTMPChunkReader reader;
        reader.chunkSize = int(random() % 300) - 10;
        size_t fed = 0;
        {
            test::LargestAllocation probe;
            while (fed < input.size()) {
                const size_t piece = std::min(input.size() - fed, size_t(1 + random() % 64));
                reader.feed(ByteView(input).subspan(fed, piece));
                fed += piece;
                ASSERT_LE(reader.heldBytes(), fed) << round;
            }
            largest = probe.bytes();
        }
        EXPECT_EQ(reader.bytesReceived(), input.size());
        ASSERT_LE(largest, allowance(input.size())) << round;
    }
}

}  // namespace
}  // namespace velmorant
