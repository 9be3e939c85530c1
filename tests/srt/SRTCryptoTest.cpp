#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "ingest/srt/SRTCrypto.h"
#include "SRTTestBytes.h"
#include "support/TestSupport.h"

namespace velmorant {

/// Breaks the cipher of an object, as a library failure would.
class SRTCryptoTesting {
public:
    static void breakCipher(SRTCrypto& crypto) { EVP_CIPHER_CTX_reset(crypto.cipher_); }
};

namespace {

using SRT::Bytes;
using SRT::ByteView;
using SRT::test::hex;
using FailureKind = SRTCrypto::Failure::Kind;

// Counts OpenSSL's heap allocations on this thread. Installed before main, so before OpenSSL
// allocates anything in this process.
thread_local bool countingAllocations = false;
thread_local int64_t opensslAllocations = 0;
void* countingMalloc(size_t size, const char*, int) {
    if (countingAllocations) ++opensslAllocations;
    return std::malloc(size);
}
void* countingRealloc(void* p, size_t size, const char*, int) {
    if (countingAllocations) ++opensslAllocations;
    return std::realloc(p, size);
}
void countingFree(void* p, const char*, int) { std::free(p); }
const bool allocationCounterInstalled = CRYPTO_set_mem_functions(countingMalloc, countingRealloc, countingFree) == 1;

const std::string passphrase = "correct horse battery";
const Bytes salt = hex("000102030405060708090a0b0c0d0e0f");
const Bytes key16 = hex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");

std::optional<FailureKind> failureOf(const std::function<void()>& make) {
    try {
        make();
    } catch (const SRTCrypto::Failure& failure) {
        return failure.kind();
    }
    return std::nullopt;
}

/// SRT's counter mode written out block by block: every counter block encrypted in ECB mode.
Bytes referenceKeyStream(ByteView key, ByteView saltBytes, uint32_t sequence, size_t length) {
    const size_t blocks = (length + 15) / 16;
    Bytes counters(blocks * 16);
    for (size_t j = 0; j < blocks; ++j) {
        uint8_t* block = counters.data() + j * 16;
        for (int i = 0; i < 14; ++i) block[i] = saltBytes[size_t(i)];
        block[10] ^= uint8_t(sequence >> 24);
        block[11] ^= uint8_t(sequence >> 16);
        block[12] ^= uint8_t(sequence >> 8);
        block[13] ^= uint8_t(sequence);
        block[14] = uint8_t(j >> 8);
        block[15] = uint8_t(j);
    }
    const EVP_CIPHER* ecb = key.size() == 16 ? EVP_aes_128_ecb() : key.size() == 24 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, ecb, nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    Bytes stream(counters.size());
    int written = 0;
    EVP_EncryptUpdate(ctx, stream.data(), &written, counters.data(), int(counters.size()));
    EVP_CIPHER_CTX_free(ctx);
    EXPECT_EQ(size_t(written), blocks * 16);
    stream.resize(length);
    return stream;
}

Bytes pattern(size_t length, uint8_t seed = 1) {
    Bytes out(length);
    for (size_t i = 0; i < length; ++i) out[i] = uint8_t(seed + i * 7);
    return out;
}

TEST(SRTCrypto, PassphraseLengthInUserPerceivedCharacters) {
    struct Case {
        const char* name;
        std::string passphrase;
        bool accepted;
    };
    std::string sixLettersFourAscii;
    for (int i = 0; i < 6; ++i) sixLettersFourAscii += "\u00e9";  // é, two bytes
    sixLettersFourAscii += "abcd";
    std::string decomposed;
    for (int i = 0; i < 10; ++i) decomposed += "e\u0301";  // e + combining acute: one character
    const Case cases[] = {
        {"9", std::string(9, 'p'), false},
        {"10", std::string(10, 'p'), true},
        {"79", std::string(79, 'p'), true},
        {"80", std::string(80, 'p'), false},
        {"six two-byte letters and four ASCII", sixLettersFourAscii, true},
        {"ten decomposed letters", decomposed, true},
        {"five decomposed letters (10 code points)", decomposed.substr(0, 15), false},
    };
    for (const Case& c : cases) {
        const auto failure = failureOf([&] { SRTCrypto(c.passphrase, 16); });
        EXPECT_EQ(failure, c.accepted ? std::nullopt : std::optional(FailureKind::passphraseLength)) << c.name;
    }
}

TEST(SRTCrypto, KeyLengthIsCheckedAfterThePassphrase) {
    EXPECT_EQ(failureOf([] { SRTCrypto(passphrase, 20); }), FailureKind::keyLength);
    EXPECT_EQ(failureOf([] { SRTCrypto("short", 20); }), FailureKind::passphraseLength);
    for (int length : {16, 24, 32}) EXPECT_EQ(failureOf([&] { SRTCrypto(passphrase, length); }), std::nullopt);
}

TEST(SRTCrypto, FailureTexts) {
    EXPECT_EQ(SRTCrypto::Failure(FailureKind::crypto, -4301).errorDescription(), "Encryption could not start (-4301).");
    EXPECT_EQ(SRTCrypto::Failure(FailureKind::passphraseLength).errorDescription(), "An SRT passphrase is 10 to 79 characters.");
    EXPECT_EQ(SRTCrypto::Failure(FailureKind::keyLength).errorDescription(), "SRT keys are 128, 192 or 256 bits.");
    EXPECT_EQ(SRTCrypto::Failure(FailureKind::badKeyMaterial).errorDescription(), "The caller's key material could not be read.");
    EXPECT_EQ(SRTCrypto::Failure(FailureKind::wrongPassphrase).errorDescription(), "The passphrase doesn't match the caller's.");
}

TEST(SRTCrypto, CallerKeyMaterialLayout) {
    SRTCrypto crypto(passphrase, 16, salt, key16);
    // Header, salt, then the stream key wrapped with the PBKDF2 key (worked out independently).
    EXPECT_EQ(crypto.keyMaterial(), hex("12202901 00000000 02000200 00000404"
                                        "000102030405060708090a0b0c0d0e0f"
                                        "ffec9b58fa30069a345d2672316ac01a5a1940a2581d8812"));
    EXPECT_EQ(crypto.keySpec(), 1);
    struct Case {
        int keyLength;
        size_t messageLength;
        uint8_t byte15;
    };
    for (const Case c : {Case{16, 56, 4}, Case{24, 64, 6}, Case{32, 72, 8}}) {
        SRTCrypto drawn(passphrase, c.keyLength);
        EXPECT_EQ(drawn.keyMaterial().size(), c.messageLength) << c.keyLength;
        EXPECT_EQ(drawn.keyMaterial()[15], c.byte15);
        EXPECT_EQ(drawn.salt().size(), 16u);
        EXPECT_EQ(Bytes(drawn.keyMaterial().begin() + 16, drawn.keyMaterial().begin() + 32), drawn.salt());
    }
    EXPECT_NE(SRTCrypto(passphrase, 16).salt(), SRTCrypto(passphrase, 16).salt());
}

TEST(SRTCrypto, ListenerReadsTheCallersKeyMaterial) {
    for (int length : {16, 24, 32}) {
        SRTCrypto caller(passphrase, length);
        SRTCrypto listener(passphrase, caller.keyMaterial());
        EXPECT_EQ(listener.keyLength(), length);
        EXPECT_EQ(listener.keyMaterial(), caller.keyMaterial());
        Bytes payload = pattern(1316);
        ASSERT_TRUE(caller.crypt(payload, 77));
        EXPECT_NE(payload, pattern(1316));
        ASSERT_TRUE(listener.crypt(payload, 77));
        EXPECT_EQ(payload, pattern(1316)) << length;
    }
    EXPECT_EQ(failureOf([] { SRTCrypto("another passphrase", SRTCrypto(passphrase, 16).keyMaterial()); }),
              FailureKind::wrongPassphrase);
    EXPECT_EQ(failureOf([] { SRTCrypto("short", SRTCrypto(passphrase, 16).keyMaterial()); }), FailureKind::passphraseLength);
}

TEST(SRTCrypto, BadKeyMaterialIsRefused) {
    const Bytes good = SRTCrypto(passphrase, 16, salt, key16).keyMaterial();
    auto changed = [&](size_t at, uint8_t value) {
        Bytes m = good;
        m[at] = value;
        return m;
    };
    struct Case {
        const char* name;
        Bytes message;
    };
    const Case cases[] = {
        {"31 bytes", Bytes(good.begin(), good.begin() + 31)},
        {"empty", {}},
        {"version byte", changed(0, 0x13)},
        {"signature", changed(2, 0x28)},
        {"key flags 00", changed(3, 0x00)},
        {"cipher 1", changed(8, 1)},
        {"salt length", changed(14, 3)},
        {"key length byte 5", changed(15, 5)},
        {"key length byte 0xFF", changed(15, 0xFF)},
        {"both key flags with one key", changed(3, 0x03)},
        {"wrapped key cut", Bytes(good.begin(), good.end() - 1)},
        {"24-byte key claimed, 16 carried", changed(15, 6)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { SRTCrypto(passphrase, c.message); }), FailureKind::badKeyMaterial) << c.name;
    }
}

TEST(SRTCrypto, BothKeysGiveTheEvenOne) {
    const Bytes even = key16;
    const Bytes odd = hex("b0b1b2b3b4b5b6b7b8b9babbbcbdbebf");
    Bytes both = even;
    both.insert(both.end(), odd.begin(), odd.end());
    Bytes message = SRTCrypto(passphrase, 16, salt, key16).keyMaterial();
    message.resize(32);
    message[3] = 0x03;
    const Bytes wrapped = SRTCrypto::wrap(both, SRTCrypto::kek(passphrase, salt, 16));
    message.insert(message.end(), wrapped.begin(), wrapped.end());

    SRTCrypto listener(passphrase, message);
    SRTCrypto reference(16, salt, even, {});
    Bytes a = pattern(100), b = pattern(100);
    ASSERT_TRUE(listener.crypt(a, 5));
    ASSERT_TRUE(reference.crypt(b, 5));
    EXPECT_EQ(a, b);

    // An odd key alone is used as the stream key too.
    Bytes oddOnly = SRTCrypto(passphrase, 16, salt, odd).keyMaterial();
    oddOnly[3] = 0x02;
    SRTCrypto fromOdd(passphrase, oddOnly);
    SRTCrypto oddReference(16, salt, odd, {});
    a = pattern(40);
    b = pattern(40);
    ASSERT_TRUE(fromOdd.crypt(a, 9));
    ASSERT_TRUE(oddReference.crypt(b, 9));
    EXPECT_EQ(a, b);
}

TEST(SRTCrypto, KeyWrapAndDerivationVectors) {
    // RFC 3394 section 4.1: 128-bit key data with a 128-bit key-encryption key.
    const Bytes kek = hex("000102030405060708090a0b0c0d0e0f");
    const Bytes data = hex("00112233445566778899aabbccddeeff");
    const Bytes wrapped = hex("1fa68b0a8112b447aef34bd8fb5a7b829d3e862371d2cfe5");
    EXPECT_EQ(SRTCrypto::wrap(data, kek), wrapped);
    EXPECT_EQ(SRTCrypto::unwrap(wrapped, kek), data);
    Bytes tampered = wrapped;
    tampered[5] ^= 1;
    EXPECT_FALSE(SRTCrypto::unwrap(tampered, kek));
    EXPECT_FALSE(SRTCrypto::unwrap(Bytes(wrapped.begin(), wrapped.begin() + 16), kek));
    EXPECT_FALSE(SRTCrypto::unwrap(Bytes(wrapped.begin(), wrapped.end() - 1), kek));
    // A trailing part shorter than a block is not wrapped.
    Bytes longer = data;
    longer.push_back(0x42);
    EXPECT_EQ(SRTCrypto::wrap(longer, kek), wrapped);

    // RFC 6070: "password", "salt", 4096 rounds, 20 bytes.
    EXPECT_EQ(SRTCrypto::pbkdf2("password", hex("73616c74"), 4096, 20), hex("4b007901b765489abead49d926f721d065a429c1"));
    // The key-encryption key takes 2048 rounds over the salt's last 8 bytes.
    EXPECT_EQ(SRTCrypto::kek(passphrase, salt, 16), hex("805becc03c656e51b1a8e7d1b11ebfb3"));
    EXPECT_EQ(SRTCrypto::kek(passphrase, salt, 32),
              hex("805becc03c656e51b1a8e7d1b11ebfb396eab54e7e661c4240b9ac5a5f4800ed"));
}

TEST(SRTCrypto, CryptIsSRTCounterMode) {
    // Known answer worked out independently: 40 zero bytes under sequence 0x01020304.
    SRTCrypto known(16, salt, key16, {});
    Bytes zeros(40, 0);
    ASSERT_TRUE(known.crypt(zeros, 0x01020304));
    EXPECT_EQ(zeros, hex("76ebc609aa997300a157ac3d12bd2d3201bd095a1b8d3d55d0e1eaa5578466b8bd38d5fca8db84e6"));

    // The block-by-block reference over every key size and awkward lengths, one object reused.
    const Bytes key24 = pattern(24, 3), key32 = pattern(32, 5);
    for (const Bytes* key : {&key16, &key24, &key32}) {
        SRTCrypto crypto(int(key->size()), salt, *key, {});
        for (size_t length : {1u, 15u, 16u, 17u, 1316u, 1536u, 2000u, 100u}) {
            for (uint32_t sequence : {0u, 1u, 0x7FFFFFFFu}) {
                Bytes payload = pattern(length);
                ASSERT_TRUE(crypto.crypt(payload, sequence));
                const Bytes stream = referenceKeyStream(*key, salt, sequence, length);
                for (size_t i = 0; i < length; ++i) payload[i] ^= stream[i];
                ASSERT_EQ(payload, pattern(length)) << key->size() << " " << length << " " << sequence;
            }
        }
    }
    // 1316 bytes take 83 counter blocks; the last one is used for 4 bytes.
    EXPECT_EQ(referenceKeyStream(key16, salt, 3, 1316).size(), 1316u);
    EXPECT_EQ((1316 + 15) / 16, 83);
}

TEST(SRTCrypto, CryptRoundTripsAndDependsOnTheSequence) {
    SRTCrypto crypto(passphrase, 16);
    Bytes payload = pattern(1316);
    ASSERT_TRUE(crypto.crypt(payload, 42));
    ASSERT_TRUE(crypto.crypt(payload, 42));
    EXPECT_EQ(payload, pattern(1316));

    Bytes one = pattern(188), two = pattern(188);
    ASSERT_TRUE(crypto.crypt(one, 1));
    ASSERT_TRUE(crypto.crypt(two, 2));
    EXPECT_NE(one, two);

    Bytes empty;
    EXPECT_TRUE(crypto.crypt(empty, 1));
    EXPECT_TRUE(empty.empty());
}

TEST(SRTCrypto, BlockCounterWrapsInsteadOfCarrying) {
    // Past 65,536 blocks the 16-bit block counter starts again: the key stream repeats.
    SRTCrypto crypto(16, salt, key16, {});
    Bytes payload(65536 * 16 + 32, 0);
    ASSERT_TRUE(crypto.crypt(payload, 11));
    EXPECT_EQ(Bytes(payload.end() - 32, payload.end()), Bytes(payload.begin(), payload.begin() + 32));
}

TEST(SRTCrypto, CryptAllocatesNothingPerPacket) {
    ASSERT_TRUE(allocationCounterInstalled);
    SRTCrypto crypto(passphrase, 16);
    Bytes large = pattern(2000), small = pattern(100), typical = pattern(1316);
    ASSERT_TRUE(crypto.crypt(typical, 0));  // first use may set up lazily
    countingAllocations = true;
    opensslAllocations = 0;
    bool ok = crypto.crypt(large, 1);
    ok = crypto.crypt(small, 2) && ok;
    for (uint32_t sequence = 3; sequence < 50; ++sequence) ok = crypto.crypt(typical, sequence) && ok;
    countingAllocations = false;
    EXPECT_TRUE(ok);
    EXPECT_EQ(opensslAllocations, 0);
}

TEST(SRTCrypto, CipherFailureLeavesThePacketUndelivered) {
    test::LogCapture log;
    SRTCrypto crypto(passphrase, 16);
    SRTCryptoTesting::breakCipher(crypto);
    Bytes payload = pattern(1316);
    EXPECT_FALSE(crypto.crypt(payload, 1));
    EXPECT_FALSE(crypto.crypt(payload, 2));
    Bytes empty;
    EXPECT_TRUE(crypto.crypt(empty, 3));
    int reports = 0;
    for (const std::string& message : log.messages()) {
        if (message.starts_with("SRT payload encryption failed")) ++reports;
    }
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace velmorant
