/*
 * Sets up and runs AES counter-mode encryption for one SRT connection. Each public constructor
 * builds a `Material` and delegates to the private one, which keys `cipher_`: the caller's side
 * wraps a stream key into a message, and the listener's side unwraps it from that message. Both
 * derive the wrapping key through `kek`, so the same passphrase and salt give the same key.
 * Afterwards `crypt` reuses `cipher_` for each payload and changes only the counter, so calls on
 * one object must not overlap.
 */
#include "ingest/srt/SRTCrypto.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "diagnostics/AppLog.h"
#include "ingest/srt/SRTUnicode.h"

namespace velmorant {

using SRT::ByteView;
using SRT::Bytes;

namespace {

constexpr size_t saltLength = 16;
constexpr int pbkdf2Rounds = 2048;
constexpr size_t pbkdf2SaltLength = 8;
constexpr size_t minimumPassphrase = 10;
constexpr size_t maximumPassphrase = 79;
// The counter's low 16 bits count blocks; after 65,536 blocks it wraps without a carry.
constexpr size_t blocksPerCounterCycle = 65536;

/// The status of the failed library call, taken off the thread's error queue.
int32_t failureStatus() {
    // Must run straight after the failed call, before another OpenSSL call on this thread changes
    // the queue. A reason of 0 becomes -1, so a failure never reports status 0.
    const unsigned long error = ERR_peek_last_error();
    ERR_clear_error();
    const int32_t reason = int32_t(ERR_GET_REASON(error));
    return reason != 0 ? reason : -1;
}

[[noreturn]] void throwCrypto() { throw SRTCrypto::Failure(SRTCrypto::Failure::Kind::crypto, failureStatus()); }

// Null for any other length; callers turn that into a `keyLength` failure.
const EVP_CIPHER* ctrCipher(size_t keyLength) {
    switch (keyLength) {
    case 16: return EVP_aes_128_ctr();
    case 24: return EVP_aes_192_ctr();
    case 32: return EVP_aes_256_ctr();
    default: return nullptr;
    }
}

const EVP_CIPHER* wrapCipher(size_t keyLength) {
    switch (keyLength) {
    case 16: return EVP_aes_128_wrap();
    case 24: return EVP_aes_192_wrap();
    case 32: return EVP_aes_256_wrap();
    default: return nullptr;
    }
}

bool validKeyLength(int keyLength) { return keyLength == 16 || keyLength == 24 || keyLength == 32; }

void checkPassphrase(std::string_view passphrase) {
    if (!SRTCrypto::passphraseLengthFits(passphrase)) {
        throw SRTCrypto::Failure(SRTCrypto::Failure::Kind::passphraseLength);
    }
}

// Frees the context on every way out, including a throw. Creation can fail, so users check `ctx`
// first; freeing null does nothing.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

std::string failureText(SRTCrypto::Failure::Kind kind, int32_t status) {
    using Kind = SRTCrypto::Failure::Kind;
    switch (kind) {
    case Kind::crypto: return fmt::format("Encryption could not start ({}).", status);
    case Kind::passphraseLength: return "An SRT passphrase is 10 to 79 characters.";
    case Kind::keyLength: return "SRT keys are 128, 192 or 256 bits.";
    case Kind::badKeyMaterial: return "The caller's key material could not be read.";
    case Kind::wrongPassphrase: return "The passphrase doesn't match the caller's.";
    }
    return {};
}

}  // namespace

bool SRTCrypto::passphraseLengthFits(std::string_view passphrase) {
    const size_t characters = SRT::characterCount(passphrase);
    return characters >= minimumPassphrase && characters <= maximumPassphrase;
}

SRTCrypto::Failure::Failure(Kind kind, int32_t status)
    : OperatorError(failureText(kind, status)), kind_(kind), status_(status) {}

// Carries the parts from a public constructor to the private one. The declared move constructor
// rules out copies, so the stream key isn't duplicated on the way, and the destructor overwrites
// the key once the cipher has taken it. A moved-from object has an empty key and wipes nothing.
struct SRTCrypto::Material {
    int keyLength = 0;
    Bytes salt;
    Bytes streamKey;
    Bytes keyMaterial;
    Material() = default;
    Material(Material&&) = default;
    ~Material() { OPENSSL_cleanse(streamKey.data(), streamKey.size()); }
};

namespace {

// Lays out a 16-byte header, the salt at offset 16 and the wrapped key at offset 32, the offsets
// the listener's constructor reads. The last two header bytes are lengths in 4-byte units: a
// 16-byte key gives 4 and 4. That message is 16 + 16 + 24 = 56 bytes long.
SRT::Bytes callerKeyMaterial(int keyLength, ByteView salt, ByteView wrappedKey) {
    Bytes message = {0x12, 0x20, 0x29, 0x01, 0, 0, 0, 0, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00,
                     uint8_t(saltLength / 4), uint8_t(keyLength / 4)};
    message.insert(message.end(), salt.begin(), salt.end());
    message.insert(message.end(), wrappedKey.begin(), wrappedKey.end());
    return message;
}

}  // namespace

SRTCrypto::SRTCrypto(std::string_view passphrase, int keyLength, std::optional<Bytes> salt,
                     std::optional<Bytes> streamKey)
    : SRTCrypto([&] {
          // All checks come before any random draw or key derivation, so bad arguments fail
          // without that work.
          checkPassphrase(passphrase);
          if (!validKeyLength(keyLength)) throw Failure(Failure::Kind::keyLength);
          if (salt && salt->size() != saltLength) throw std::invalid_argument("SRT salt must be 16 bytes");
          if (streamKey && streamKey->size() != size_t(keyLength)) throw Failure(Failure::Kind::keyLength);
          Material m;
          m.keyLength = keyLength;
          m.salt = salt ? std::move(*salt) : random(saltLength);
          m.streamKey = streamKey ? std::move(*streamKey) : random(size_t(keyLength));
          // Derived from the final salt, drawn or given, because the listener repeats the
          // derivation with the salt it finds in the message.
          Bytes keyEncryptionKey = kek(passphrase, m.salt, keyLength);
          const Bytes wrapped = wrap(m.streamKey, keyEncryptionKey);
          // The wrapping key is needed only for this one call, so it is overwritten before its
          // memory is released.
          OPENSSL_cleanse(keyEncryptionKey.data(), keyEncryptionKey.size());
          m.keyMaterial = callerKeyMaterial(keyLength, m.salt, wrapped);
          return m;
      }()) {}

SRTCrypto::SRTCrypto(std::string_view passphrase, ByteView message)
    : SRTCrypto([&] {
          // Checked before the message, so a passphrase of the wrong length is reported as such
          // even when the message is unreadable too.
          checkPassphrase(passphrase);
          const auto bad = [] { return Failure(Failure::Kind::badKeyMaterial); };
          // The size test comes first and covers the fixed indexes up to 15 and the salt up to
          // byte 31.
          if (message.size() < 32 || message[0] != 0x12 || message[1] != 0x20 || message[2] != 0x29) throw bad();
          const uint8_t keyFlags = message[3] & 0x03;
          if (keyFlags == 0 || message[8] != 2) throw bad();
          if (message[15] != 4 && message[15] != 6 && message[15] != 8) throw bad();
          if (message[14] != 4) throw bad();
          const size_t keyLength = size_t(message[15]) * 4;
          // Both flag bits set means two keys wrapped together. With 16-byte keys the wrapped part
          // is then 8 + 32 = 40 bytes, and the message needs at least 72; longer messages pass and
          // the extra bytes are not unwrapped.
          const size_t keys = keyFlags == 0x03 ? 2 : 1;
          if (message.size() < 32 + 8 + keys * keyLength) throw bad();
          Material m;
          m.keyLength = int(keyLength);
          m.salt.assign(message.begin() + 16, message.begin() + 32);
          Bytes keyEncryptionKey = kek(passphrase, m.salt, m.keyLength);
          auto unwrapped = unwrap(message.subspan(32, 8 + keys * keyLength), keyEncryptionKey);
          OPENSSL_cleanse(keyEncryptionKey.data(), keyEncryptionKey.size());
          // The integrity check fails when the derived key is wrong, which is how a differing
          // passphrase shows up. Damaged wrapped bytes end here too.
          if (!unwrapped) throw Failure(Failure::Kind::wrongPassphrase);
          // With both keys the even one comes first; a single key is used whichever flag it has.
          m.streamKey.assign(unwrapped->begin(), unwrapped->begin() + ptrdiff_t(keyLength));
          OPENSSL_cleanse(unwrapped->data(), unwrapped->size());
          // Keeps the message exactly as received, so `keyMaterial()` returns the same bytes,
          // including any past the wrapped keys.
          m.keyMaterial.assign(message.begin(), message.end());
          return m;
      }()) {}

SRTCrypto::SRTCrypto(int keyLength, Bytes salt, ByteView streamKey, Bytes keyMaterial)
    : SRTCrypto([&] {
          Material m;
          m.keyLength = keyLength;
          m.salt = std::move(salt);
          // Copies the key, so the view has to stay valid only during construction.
          m.streamKey.assign(streamKey.begin(), streamKey.end());
          m.keyMaterial = std::move(keyMaterial);
          return m;
      }()) {}

SRTCrypto::SRTCrypto(Material material)
    : keyLength_(material.keyLength), salt_(std::move(material.salt)), keyMaterial_(std::move(material.keyMaterial)) {
    // The cipher follows the actual size of the stream key, not the `keyLength` field. A key of
    // another size or a salt that isn't 16 bytes throws `keyLength`.
    const EVP_CIPHER* cipher = ctrCipher(material.streamKey.size());
    if (!cipher || salt_.size() != saltLength) throw Failure(Failure::Kind::keyLength);
    cipher_ = EVP_CIPHER_CTX_new();
    if (!cipher_) throwCrypto();
    // Only a placeholder to complete the setup; `crypt` sets the real counter before it processes
    // a payload.
    const uint8_t zeroCounter[16] = {};
    if (EVP_EncryptInit_ex(cipher_, cipher, nullptr, material.streamKey.data(), zeroCounter) != 1) {
        // The status is read before the context is freed. The explicit free is needed because the
        // destructor doesn't run when this constructor throws.
        const int32_t status = failureStatus();
        EVP_CIPHER_CTX_free(cipher_);
        throw Failure(Failure::Kind::crypto, status);
    }
}

SRTCrypto::~SRTCrypto() { EVP_CIPHER_CTX_free(cipher_); }

bool SRTCrypto::crypt(std::span<uint8_t> payload, uint32_t sequence) {
    if (payload.empty()) return true;
    // Counter block: the salt's first 14 bytes XOR the sequence number in bytes 10-13, then a
    // 16-bit block counter from 0. Counter mode over the payload produces the same key stream
    // as encrypting each counter block, as long as the block counter does not carry, so the
    // counter restarts every 65,536 blocks.
    uint8_t counter[16];
    // The salt's last two bytes are left out, as bytes 14 and 15 hold the block counter. Sequence
    // 0x01020304 changes bytes 10 to 13 by XOR with 01, 02, 03 and 04, so each sequence number
    // gets its own key stream under one salt.
    std::memcpy(counter, salt_.data(), 14);
    counter[10] ^= uint8_t(sequence >> 24);
    counter[11] ^= uint8_t(sequence >> 16);
    counter[12] ^= uint8_t(sequence >> 8);
    counter[13] ^= uint8_t(sequence);
    counter[14] = 0;
    counter[15] = 0;
    constexpr size_t cycleBytes = blocksPerCounterCycle * 16;
    // One cycle is 65,536 × 16 = 1,048,576 bytes, so a smaller payload takes a single pass. Each
    // further pass starts again from the same counter block.
    for (size_t offset = 0; offset < payload.size(); offset += cycleBytes) {
        const size_t length = std::min(cycleBytes, payload.size() - offset);
        int written = 0;
        // Null cipher and key keep the key schedule from construction and replace only the
        // counter, which avoids keying again for each packet. Input and output are the same
        // memory, which counter mode allows.
        if (EVP_EncryptInit_ex(cipher_, nullptr, nullptr, nullptr, counter) != 1 ||
            EVP_EncryptUpdate(cipher_, payload.data() + offset, &written, payload.data() + offset, int(length)) != 1) {
            const int32_t status = failureStatus();
            if (!reportedFailure_) {
                reportedFailure_ = true;
                AppLog::shared().warning(LogCategory::capture, [&] {
                    return fmt::format("SRT payload encryption failed ({}); such packets are dropped", status);
                });
            }
            return false;
        }
    }
    return true;
}

Bytes SRTCrypto::kek(std::string_view passphrase, ByteView salt, int keyLength) {
    // `last` needs at least that many bytes. Of a 16-byte salt, bytes 8 to 15 are used.
    if (salt.size() < pbkdf2SaltLength) throw Failure(Failure::Kind::keyLength);
    return pbkdf2(passphrase, salt.last(pbkdf2SaltLength), pbkdf2Rounds, keyLength);
}

Bytes SRTCrypto::pbkdf2(std::string_view passphrase, ByteView salt, int rounds, int length) {
    if (length <= 0) throw Failure(Failure::Kind::keyLength);
    Bytes key(size_t(length), 0);
    if (PKCS5_PBKDF2_HMAC(passphrase.data(), int(passphrase.size()), salt.data(), int(salt.size()), rounds, EVP_sha1(),
                          length, key.data()) != 1) {
        throwCrypto();
    }
    return key;
}

Bytes SRTCrypto::wrap(ByteView key, ByteView with) {
    const EVP_CIPHER* cipher = wrapCipher(with.size());
    if (!cipher) throw Failure(Failure::Kind::keyLength);
    // Drops a tail that doesn't fill a block: a 20-byte key would be wrapped as its first 16
    // bytes. The valid SRT key lengths are all multiples of 8 and lose nothing.
    const ByteView blocks = key.first(key.size() / 8 * 8);
    CipherContext context;
    if (!context.ctx) throwCrypto();
    // OpenSSL refuses wrap ciphers through this interface unless the flag is set before the init
    // call.
    EVP_CIPHER_CTX_set_flags(context.ctx, EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    // The result is 8 bytes longer than the input, 24 for a 16-byte key. The other 16 bytes are
    // spare room for the cipher calls and are cut off by the resize below.
    Bytes out(blocks.size() + 8 + 16);
    int written = 0;
    int finished = 0;
    if (EVP_EncryptInit_ex(context.ctx, cipher, nullptr, with.data(), nullptr) != 1 ||
        EVP_EncryptUpdate(context.ctx, out.data(), &written, blocks.data(), int(blocks.size())) != 1 ||
        EVP_EncryptFinal_ex(context.ctx, out.data() + written, &finished) != 1) {
        throwCrypto();
    }
    out.resize(size_t(written + finished));
    return out;
}

std::optional<Bytes> SRTCrypto::unwrap(ByteView wrapped, ByteView with) {
    // 24 is the least a wrap can give: two 8-byte blocks plus the 8-byte integrity value. Bad
    // input gives none, while a wrapping key of a wrong length throws.
    if (wrapped.size() < 24 || wrapped.size() % 8 != 0) return std::nullopt;
    const EVP_CIPHER* cipher = wrapCipher(with.size());
    if (!cipher) throw Failure(Failure::Kind::keyLength);
    CipherContext context;
    if (!context.ctx) throwCrypto();
    EVP_CIPHER_CTX_set_flags(context.ctx, EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    if (EVP_DecryptInit_ex(context.ctx, cipher, nullptr, with.data(), nullptr) != 1) throwCrypto();
    Bytes out(wrapped.size() + 16);
    int written = 0;
    int finished = 0;
    // The update fails exactly when the integrity value differs from the default one.
    if (EVP_DecryptUpdate(context.ctx, out.data(), &written, wrapped.data(), int(wrapped.size())) != 1 ||
        EVP_DecryptFinal_ex(context.ctx, out.data() + written, &finished) != 1) {
        // A failed check is an expected result, so its error is removed from the thread's queue
        // and can't be taken for the cause of a later failure. The partly written output is wiped
        // as well.
        ERR_clear_error();
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    out.resize(size_t(written + finished));
    return out;
}

Bytes SRTCrypto::random(size_t count) {
    Bytes out(count);
    // A count of 0 returns an empty buffer without asking the random source.
    if (count > 0 && RAND_bytes(out.data(), int(count)) != 1) throwCrypto();
    return out;
}

}  // namespace velmorant
