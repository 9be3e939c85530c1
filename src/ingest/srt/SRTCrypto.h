#pragma once
// Passphrase encryption of SRT payloads: key material made by a caller and checked by a
// listener (PBKDF2-HMAC-SHA1 key-encryption key, RFC 3394 key wrap) and AES in counter mode
// over each data payload, the counter made from the salt and the packet's sequence number.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/OperatorError.h"
#include "ingest/srt/SRTBytes.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace velmorant {

/// One per connection, used on that connection's serial queue only (crypt reuses its state).
class SRTCrypto {
public:
    class Failure : public OperatorError {
    public:
        enum class Kind { crypto, passphraseLength, keyLength, badKeyMaterial, wrongPassphrase };
        explicit Failure(Kind kind, int32_t status = 0);
        Kind kind() const { return kind_; }
        /// The library status of a `crypto` failure.
        int32_t status() const { return status_; }
        std::string errorDescription() const { return message(); }

    private:
        Kind kind_;
        int32_t status_;
    };

    /// The caller's side: checks the passphrase (10 to 79 characters) and key length (16, 24 or
    /// 32 bytes), draws the salt and stream key when not given, and builds `keyMaterial`.
    /// Throws Failure (passphraseLength, keyLength, crypto).
    SRTCrypto(std::string_view passphrase, int keyLength, std::optional<SRT::Bytes> salt = std::nullopt,
              std::optional<SRT::Bytes> streamKey = std::nullopt);
    /// The listener's side: reads a received key-material message and unwraps its stream key
    /// with this passphrase. Throws Failure (passphraseLength, badKeyMaterial, wrongPassphrase,
    /// crypto).
    SRTCrypto(std::string_view passphrase, SRT::ByteView keyMaterial);
    /// The common end of both: keeps the salt and message and keys the cipher with the stream
    /// key, which is kept nowhere else. Throws Failure (crypto).
    SRTCrypto(int keyLength, SRT::Bytes salt, SRT::ByteView streamKey, SRT::Bytes keyMaterial);
    ~SRTCrypto();
    SRTCrypto(const SRTCrypto&) = delete;
    SRTCrypto& operator=(const SRTCrypto&) = delete;

    /// Encrypts or decrypts one data payload in place (the same operation) under its packet
    /// sequence number. An empty payload is left alone. False when the cipher failed: the
    /// payload is then garbage and must not be delivered or sent (logged once per object).
    /// Allocates nothing.
    [[nodiscard]] bool crypt(std::span<uint8_t> payload, uint32_t sequence);

    int keyLength() const { return keyLength_; }
    const SRT::Bytes& salt() const { return salt_; }
    /// The message this end sends (caller) or was made from (listener).
    const SRT::Bytes& keyMaterial() const { return keyMaterial_; }
    /// The key the stream uses: always 1, the even key (key flag 01 in data packets).
    uint8_t keySpec() const { return 1; }

    /// Whether a passphrase has 10 to 79 user-perceived characters, the length both ends of a
    /// connection require (the length check of both constructors).
    static bool passphraseLengthFits(std::string_view passphrase);
    /// PBKDF2-HMAC-SHA1, 2048 rounds, over the UTF-8 passphrase with the salt's last 8 bytes.
    static SRT::Bytes kek(std::string_view passphrase, SRT::ByteView salt, int keyLength);
    /// PBKDF2-HMAC-SHA1 over the UTF-8 passphrase (the key-encryption key's building block).
    static SRT::Bytes pbkdf2(std::string_view passphrase, SRT::ByteView salt, int rounds, int length);
    /// RFC 3394 key wrap with the default initial value (whole 8-byte blocks of the key).
    static SRT::Bytes wrap(SRT::ByteView key, SRT::ByteView with);
    /// None when the input is shorter than 24 bytes, not whole blocks, or fails the integrity check.
    static std::optional<SRT::Bytes> unwrap(SRT::ByteView wrapped, SRT::ByteView with);
    /// Bytes from the secure random source.
    static SRT::Bytes random(size_t count);

private:
    friend class SRTCryptoTesting;
    struct Material;
    explicit SRTCrypto(Material material);

    int keyLength_ = 0;
    SRT::Bytes salt_;
    SRT::Bytes keyMaterial_;
    EVP_CIPHER_CTX* cipher_ = nullptr;
    bool reportedFailure_ = false;
};

}  // namespace velmorant
