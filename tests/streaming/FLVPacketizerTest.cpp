// FLV tag bodies byte for byte.
#include <gtest/gtest.h>

#include "streaming/FLVPacketizer.h"

namespace velmorant {
namespace {

using B = std::vector<uint8_t>;

TEST(FLVPacketizer, BodiesAreTheirPrefixThenTheInputUnchanged) {
    // One NAL unit behind its 4-byte length (2); the length must stay in the body as it is.
    const B unit{0x00, 0x00, 0x00, 0x02, 0x09, 0xF0};
    struct Case {
        const char* name;
        B body;
        B expected;
    };
    // The first byte joins frame type and codec: 0x17 is a key frame in AVC, 0x27 an inter frame.
    // After the packet type come three big-endian bytes of composition time in two's complement,
    // so -1 gives FF FF FF and 40 gives 00 00 28.
    const Case cases[] = {
        {"key frame", FLVPacketizer::avcNALUs(unit, true, 0), {0x17, 0x01, 0, 0, 0, 0, 0, 0, 2, 0x09, 0xF0}},
        {"other frame", FLVPacketizer::avcNALUs(unit, false, 0), {0x27, 0x01, 0, 0, 0, 0, 0, 0, 2, 0x09, 0xF0}},
        {"composition -1", FLVPacketizer::avcNALUs({}, false, -1), {0x27, 0x01, 0xFF, 0xFF, 0xFF}},
        {"composition 40", FLVPacketizer::avcNALUs({}, true, 40), {0x17, 0x01, 0x00, 0x00, 0x28}},
        {"bits above 24 dropped", FLVPacketizer::avcNALUs({}, true, 0x12345678), {0x17, 0x01, 0x34, 0x56, 0x78}},
        {"aac", FLVPacketizer::aacRaw(B{0x21, 0x10}), {0xAF, 0x01, 0x21, 0x10}},
        {"empty aac", FLVPacketizer::aacRaw({}), {0xAF, 0x01}},
        {"aac header", FLVPacketizer::aacSequenceHeader(B{0x11, 0x90}), {0xAF, 0x00, 0x11, 0x90}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.body, c.expected) << c.name;

    B record(30);
    // The bytes run from 1 to 30, all different, so a lost or shifted one shows.
    for (size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(i + 1);
    const B header = FLVPacketizer::avcSequenceHeader(record);
    // Five prefix bytes and 30 of record; the iterators below rely on that size.
    ASSERT_EQ(header.size(), 35u);
    EXPECT_EQ(B(header.begin(), header.begin() + 5), (B{0x17, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(B(header.begin() + 5, header.end()), record);
}

}  // namespace
}  // namespace velmorant
