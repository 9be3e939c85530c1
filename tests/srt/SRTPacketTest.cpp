/*
 * Checks the byte layout of SRT packets without any socket. Most expectations are big-endian words
 * or hex strings written out by hand, so a writer and a reader that share a mistake don't confirm
 * each other; round trips then show that the two directions fit together. The tests share no state
 * and may run in any order. Table-driven cases print their input on failure, because several of
 * them run within one test.
 */
#include <gtest/gtest.h>

#include "ingest/srt/SRTPacket.h"
#include "SRTTestBytes.h"

namespace velmorant::SRT {
namespace {

using test::hex;
using test::words;

Handshake sampleHandshake() {
    Handshake h;
    h.version = 5;
    h.encryption = 2;
    h.extensionField = 7;
    h.initialSequence = 0x12345678;
    h.type = HandshakeType::conclusion;
    h.socketID = 0xCAFEF00D;
    h.cookie = 0x1234;
    h.peerIP = wordSwapped(Bytes{127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    h.extensions = {{ExtensionType::handshakeRequest, handshakeOptions(120)},
                    {ExtensionType::streamID, streamIDExtension("abcde")}};
    return h;
}

TEST(SRTHandshake, ReadsTheFixedPartAndTheBlocksThatFit) {
    // The fixed part is eight words and a 16-byte address, 48 bytes, so 47 must not parse.
    EXPECT_FALSE(Handshake::parse(Bytes(47, 0)));

    // The second word carries two fields: 0x00020001 gives encryption 2 and extension field 1. The
    // third has its top bit set, which reading drops, leaving 0x7FFFFFFF.
    Bytes fixed = words({5, 0x00020001, 0xFFFFFFFF, 1500, 8192, 1, 9, 10});
    for (int i = 0; i < 16; ++i) fixed.push_back(uint8_t(i));
    const auto h = Handshake::parse(fixed);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->extensions.empty());
    EXPECT_EQ(h->peerIP, hex("000102030405060708090a0b0c0d0e0f"));
    EXPECT_EQ(h->initialSequence, 0x7FFFFFFFu);
    EXPECT_EQ(h->encryption, 2);
    EXPECT_EQ(h->extensionField, 1);

    // First block of one word, then a block that claims 100 words but brings 8 bytes.
    Bytes withBlocks = fixed;
    // A block header holds the type in its upper half and the length in words in its lower half:
    // 0x00030064 is type 3 with 100 words. The cut block is dropped, but the handshake and the
    // block before it survive.
    for (uint8_t b : words({0x00050001, 0x61626364, 0x00030064, 1, 2})) withBlocks.push_back(b);
    const auto cut = Handshake::parse(withBlocks);
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->extensions.size(), 1u);
    EXPECT_EQ(cut->extensions[0], (Extension{5, hex("61626364")}));
}

TEST(SRTHandshake, EncodesWhatItReads) {
    const Handshake h = sampleHandshake();
    const Bytes bytes = h.encoded();
    // The options block is a 4-byte header and three words; the stream ID block is a header and
    // "abcde" padded to two words.
    EXPECT_EQ(bytes.size(), 48u + 4 + 12 + 4 + 8);
    const auto back = Handshake::parse(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, h);
    const auto block = back->extension(ExtensionType::streamID);
    ASSERT_TRUE(block);
    EXPECT_EQ(Bytes(block->begin(), block->end()), hex("6463626100000065"));
    EXPECT_FALSE(back->extension(ExtensionType::keyMaterialRequest));
}

TEST(SRTHandshake, PeerAddressIsWrittenAsSixteenBytes) {
    struct Case {
        size_t given;
        Bytes written;
    };
    const Case cases[] = {
        {4, hex("01020304000000000000000000000000")},
        {20, hex("0102030405060708090a0b0c0d0e0f10")},
    };
    for (const Case& c : cases) {
        Handshake h;
        // Emptied first so that the address has exactly the given number of bytes, whatever a new
        // Handshake starts with.
        h.peerIP.clear();
        for (size_t i = 0; i < c.given; ++i) h.peerIP.push_back(uint8_t(i + 1));
        const Bytes bytes = h.encoded();
        ASSERT_EQ(bytes.size(), 48u) << c.given;
        // The address fills bytes 32 to 47. Short ones are padded with zeros and long ones cut,
        // since any other length would shift the extension blocks behind it.
        EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.end()), c.written) << c.given;
    }
}

TEST(SRTEncodings, StreamIDsAndPeerAddresses) {
    EXPECT_EQ(streamIDExtension("abcde"), hex("6463626100000065"));
    EXPECT_EQ(streamIDExtension("abcd"), hex("64636261"));
    EXPECT_TRUE(streamIDExtension("").empty());
    // One character over the limit of 512, so the last one is cut.
    const std::string long513(513, 'x');
    const Bytes encoded = streamIDExtension(long513);
    EXPECT_EQ(encoded.size(), 512u);
    EXPECT_EQ(streamID(encoded), std::string(512, 'x'));
    // Characters, not bytes: 513 two-byte letters keep 512 letters (1,024 bytes).
    std::string letters;
    for (int i = 0; i < 513; ++i) letters += "é";
    EXPECT_EQ(streamIDExtension(letters).size(), 1024u);

    EXPECT_EQ(streamID(hex("6463626100000065")), "abcde");
    // The last two bytes don't make a whole word and are ignored. Below, zero padding is removed,
    // and a byte that isn't valid UTF-8 becomes the replacement character.
    EXPECT_EQ(streamID(hex("646362616566")), "abcd");
    EXPECT_EQ(streamID(hex("0000626100000000")), "ab");
    EXPECT_EQ(streamID(hex("ff626364")), "dcb\xEF\xBF\xBD");
    EXPECT_EQ(streamID(streamIDExtension("#!::r=live/feed,m=publish")), "#!::r=live/feed,m=publish");

    EXPECT_EQ(wordSwapped(hex("c0a80114000000000000000000000000")), hex("1401a8c0000000000000000000000000"));
}

TEST(SRTLossList, WritesRunsAndReadsRanges) {
    // A single number takes one word. A longer run takes two: the first number with the top bit
    // set, then the last.
    const LossRun runs[] = {{5, 5}, {7, 9}};
    EXPECT_EQ(encodeLossList(runs), words({5, 0x80000007, 9}));
    const LossRun wrapping[] = {{0x7FFFFFFE, 1}};
    EXPECT_EQ(encodeLossList(wrapping), words({0xFFFFFFFE, 1}));

    struct Case {
        const char* name;
        Bytes contents;
        std::vector<LossRange> ranges;
    };
    // A range across the top keeps counting past 31 bits, so its end 1 is returned as 0x80000001
    // and first stays at or below last. A range start followed by another takes it as its end: 1
    // and 2 pair up, and 3 stands alone.
    const Case cases[] = {
        {"single and range", words({5, 0x80000007, 9}), {{5, 5}, {7, 9}}},
        {"range start alone at the end", words({0x80000007}), {{7, 7}}},
        {"backwards range skipped", words({0x80000009, 7, 3}), {{3, 3}}},
        {"range across the top", words({0xFFFFFFFE, 1}), {{0x7FFFFFFE, 0x80000001}}},
        {"range starts only", words({0x80000001, 0x80000002, 0x80000003}), {{1, 2}, {3, 3}}},
        {"trailing bytes ignored", hex("0000000500"), {{5, 5}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(lossList(c.contents), c.ranges) << c.name;
}

TEST(SRTSequence, DistanceAcrossTheWrap) {
    struct Case {
        uint32_t a, b;
        int64_t d;
    };
    // The shorter way round decides the sign: 0x7FFFFFF0 to 0x10 is 16 steps to the wrap and 16
    // after it. Exactly half the number space, 0x40000000, counts as backwards.
    const Case cases[] = {
        {5, 9, 4}, {9, 5, -4}, {0x7FFFFFFF, 0, 1}, {0, 0x7FFFFFFF, -1}, {0x7FFFFFF0, 0x10, 0x20}, {0, 0x3FFFFFFF, 0x3FFFFFFF},
        {0, 0x40000000, -0x40000000},
    };
    for (const Case& c : cases) EXPECT_EQ(sequenceDistance(c.a, c.b), c.d) << c.a << " → " << c.b;
}

TEST(SRTLatency, LargerHalfOfTheThirdWord) {
    // Three whole words are needed, and 11 bytes fall one short.
    EXPECT_FALSE(negotiatedLatency(Bytes(11, 0)));
    EXPECT_EQ(negotiatedLatency(words({srtVersion, srtOptionFlags, (120u << 16) | 400u})), 400);
    EXPECT_EQ(negotiatedLatency(words({0, 0, (400u << 16) | 120u})), 400);
    // The latency is clamped to the 16 bits of each half: 70000 becomes 0xFFFF twice, and a
    // negative one becomes 0.
    EXPECT_EQ(handshakeOptions(70000), words({0x00010502, 0x3F, 0xFFFFFFFF}));
    EXPECT_EQ(handshakeOptions(-5), words({0x00010502, 0x3F, 0}));
}

TEST(SRTControl, HeaderOfControlDatagramsOnly) {
    // The top bit marks a control packet and the type sits in the 15 bits below it; the 0x1234 in
    // the lower half must not leak into the type.
    const Bytes ack = words({0x80020000 | 0x1234, 7, 1000, 42, 99});
    const auto header = control(ack);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->type, 2);
    EXPECT_EQ(controlType(header->type), ControlType::ack);
    EXPECT_EQ(header->typeSpecific, 7u);
    EXPECT_EQ(header->timestamp, 1000u);
    EXPECT_EQ(header->destinationSocketID, 42u);
    EXPECT_EQ(header->contents, words({99}));

    // An unknown type still yields its header, and it is left to controlType to say that it has no
    // name.
    const auto unknown = control(words({0x80FF0000, 0, 0, 0}));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->type, 255);
    EXPECT_FALSE(controlType(unknown->type));

    // Without the top bit it is a data packet. The next one has the bit but is a byte short of the
    // 16-byte header.
    EXPECT_FALSE(control(words({0x00000005, 0, 0, 0, 1})));
    EXPECT_FALSE(control(Bytes(15, 0x80)));

    const ControlHeader shutdown{uint16_t(ControlType::shutdown), 0, 5, 77, {}};
    EXPECT_EQ(shutdown.encoded(), words({0x80050000, 0, 5, 77}));
    EXPECT_EQ(control(shutdown.encoded()), shutdown);
}

TEST(SRTRejection, OperatorTexts) {
    struct Case {
        uint32_t type;
        const char* text;
    };
    // Codes without a text of their own show their distance from the start of their group: 1006 is
    // reason 6, 2410 is 410, 3005 is code 5. The last case, 4294901759 less 3000, proves that the
    // subtraction is unsigned.
    const Case cases[] = {
        {1010, "the passphrase doesn't match the receiver's"},
        {1011, "the receiver needs a passphrase (or doesn't use one) and the two ends disagree"},
        {1005, "the receiver's listen backlog is full"},
        {1016, "the receiver timed out"},
        {2403, "the server refused the stream ID (403 forbidden)"},
        {2409, "the server refused the stream ID (409 conflict: the stream is already being sent)"},
        {2410, "the server refused the stream ID (410)"},
        {1006, "the receiver refused the connection (reason 6)"},
        {1015, "the receiver refused the connection (reason 15)"},
        {1000, "the receiver refused the connection (reason 0)"},
        {3005, "the receiver refused the stream (its own code 5)"},
        {0xFFFEFFFF, "the receiver refused the stream (its own code 4294898759)"},
    };
    for (const Case& c : cases) EXPECT_EQ(rejectionDescription(c.type), c.text) << c.type;
}

}  // namespace
}  // namespace velmorant::SRT
