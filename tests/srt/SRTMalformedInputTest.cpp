// Every reader of network bytes takes any input: it gives a value, none, or its quiet result,
// and never reads past the end (the sanitizer build checks the last part).
#include <gtest/gtest.h>

#include <random>

#include <netinet/in.h>

#include "ingest/srt/SRTListenerHandshake.h"
#include "SRTTestBytes.h"

namespace velmorant::SRT {
namespace {

using test::hex;
using test::words;

Bytes handshakeBytes(std::initializer_list<uint32_t> blockWords) {
    Handshake h;
    h.type = HandshakeType::conclusion;
    Bytes out = h.encoded();
    for (uint32_t w : blockWords) appendBE(out, w);
    return out;
}

TEST(SRTMalformedInput, ControlHeaders) {
    for (size_t length = 0; length < 16; ++length) {
        EXPECT_FALSE(control(Bytes(length, 0xFF))) << length;
    }
    const auto bare = control(Bytes(16, 0xFF));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->type, 0x7FFF);
    EXPECT_TRUE(bare->contents.empty());
}

TEST(SRTMalformedInput, HandshakeExtensionBlocks) {
    struct Case {
        const char* name;
        Bytes bytes;
        size_t blocks;
    };
    const Case cases[] = {
        {"block claiming 0xFFFF words", handshakeBytes({0x0001FFFF, 1, 2, 3}), 0},
        {"good block, then one claiming 0xFFFF words", handshakeBytes({0x00010001, 7, 0x0003FFFF}), 1},
        {"header alone claiming one word", handshakeBytes({0x00050001}), 0},
        {"empty block", handshakeBytes({0x00050000}), 1},
        {"three trailing bytes", [] {
             Bytes b = handshakeBytes({0x00010001, 7});
             b.insert(b.end(), {1, 2, 3});
             return b;
         }(), 1},
    };
    for (const Case& c : cases) {
        const auto h = Handshake::parse(c.bytes);
        ASSERT_TRUE(h) << c.name;
        EXPECT_EQ(h->extensions.size(), c.blocks) << c.name;
    }
}

TEST(SRTMalformedInput, ShortFieldReaders) {
    EXPECT_FALSE(beUInt32(Bytes(3, 1), 0));
    EXPECT_FALSE(beUInt32(Bytes(8, 1), 5));
    EXPECT_FALSE(beUInt32(Bytes(8, 1), SIZE_MAX - 1));
    EXPECT_EQ(beUInt32(hex("0001020304"), 1), 0x01020304u);
    for (size_t length = 0; length < 12; ++length) EXPECT_FALSE(negotiatedLatency(Bytes(length, 0xFF))) << length;

    // Stream IDs of odd lengths: only whole words count.
    struct Case {
        Bytes contents;
        std::string text;
    };
    const Case cases[] = {
        {hex("61"), ""}, {hex("6162"), ""}, {hex("616263"), ""}, {hex("6463626165"), "abcd"},
        {hex("64636261656667"), "abcd"}, {hex("00000000"), ""}, {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(streamID(c.contents), c.text) << c.contents.size();

    // Loss lists made only of range starts, or ending inside a word.
    EXPECT_EQ(lossList(words({0x80000001})), (std::vector<LossRange>{{1, 1}}));
    EXPECT_EQ(lossList(words({0x80000001, 0x80000005})), (std::vector<LossRange>{{1, 5}}));
    EXPECT_EQ(lossList(hex("800000")), std::vector<LossRange>{});
}

TEST(SRTMalformedInput, KeyMaterialWithImpossibleLengths) {
    Bytes message = hex("12202901 00000000 02000200 000004ff");
    message.resize(32 + 8 + 4 * 0xFF, 0);
    EXPECT_THROW(SRTCrypto("a good passphrase", message), SRTCrypto::Failure);
    Bytes bothFlagsOneKey = SRTCrypto("a good passphrase", 16).keyMaterial();
    bothFlagsOneKey[3] = 0x03;
    try {
        SRTCrypto("a good passphrase", bothFlagsOneKey);
        ADD_FAILURE() << "accepted";
    } catch (const SRTCrypto::Failure& failure) {
        EXPECT_EQ(failure.kind(), SRTCrypto::Failure::Kind::badKeyMaterial);
    }
}

/// Runs every reader over `bytes`; checks the properties that hold for any input.
void readEverything(const Bytes& bytes, const SRTListenerHandshake& listener, const sockaddr_storage& from,
                    bool withKeyMaterial) {
    if (const auto header = control(bytes)) {
        ASSERT_EQ(header->contents.size(), bytes.size() - 16);
        (void)controlType(header->type);
    }
    if (const auto h = Handshake::parse(bytes)) {
        // Whatever was read writes back to bytes that read the same.
        ASSERT_EQ(Handshake::parse(h->encoded()), h);
        if (withKeyMaterial) {
            (void)listener.answer(*h, from);
        } else {
            Handshake withoutKeyMaterial = *h;
            std::erase_if(withoutKeyMaterial.extensions,
                          [](const Extension& e) { return e.type == ExtensionType::keyMaterialRequest; });
            (void)listener.answer(withoutKeyMaterial, from);
        }
    }
    (void)negotiatedLatency(bytes);
    (void)streamID(bytes);
    for (const LossRange& range : lossList(bytes)) {
        ASSERT_LE(range.first, range.last);
        ASSERT_LE(range.last - range.first, int64_t(1) << 30);
    }
    if (withKeyMaterial) {
        try {
            SRTCrypto crypto("a good passphrase", bytes);
        } catch (const SRTCrypto::Failure&) {
        }
    }
}

TEST(SRTMalformedInput, RandomAndMutatedInputs) {
    std::mt19937 random(20240611);
    SRTListenerHandshake listener;
    listener.passphrase = "a good passphrase";
    listener.streamID = "live/feed";
    sockaddr_storage from{};
    from.ss_family = AF_INET6;

    // Seeds that reach deep paths: a full conclusion with every block, and key material.
    SRTCrypto crypto(listener.passphrase, 24);
    Handshake seed;
    seed.type = HandshakeType::conclusion;
    const int64_t minute =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() / 60;
    seed.cookie = listener.cookie(from, minute);
    seed.extensions = {{ExtensionType::handshakeRequest, handshakeOptions(120)},
                       {ExtensionType::keyMaterialRequest, crypto.keyMaterial()},
                       {ExtensionType::streamID, streamIDExtension("live/feed")}};
    const std::vector<Bytes> seeds = {seed.encoded(), crypto.keyMaterial(), words({0x80030000, 0, 0, 0, 0x80000001, 5}),
                                      {}};

    auto mutate = [&](Bytes bytes) {
        const int edits = int(random() % 6);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 4) {
            case 0:
                if (!bytes.empty()) bytes[random() % bytes.size()] = uint8_t(random());
                break;
            case 1: bytes.resize(bytes.empty() ? 0 : random() % bytes.size()); break;
            case 2:
                for (int i = int(random() % 9); i > 0; --i) bytes.push_back(uint8_t(random()));
                break;
            default:
                if (bytes.size() >= 4) {
                    const size_t at = random() % (bytes.size() - 3);
                    bytes[at + 2] = 0xFF;  // a length field somewhere claims many words
                    bytes[at + 3] = 0xFF;
                }
            }
        }
        return bytes;
    };

    // Plain random bytes of every short length, then mutations of the seeds. Key material is
    // unwrapped for a bounded share only: each try derives a key with 2048 rounds.
    for (int i = 0; i < 4000; ++i) {
        Bytes bytes(size_t(random() % 120));
        for (uint8_t& b : bytes) b = uint8_t(random());
        readEverything(bytes, listener, from, false);
    }
    for (int i = 0; i < 4000; ++i) {
        const Bytes bytes = mutate(seeds[random() % seeds.size()]);
        readEverything(bytes, listener, from, i % 20 == 0);
    }
}

}  // namespace
}  // namespace velmorant::SRT
