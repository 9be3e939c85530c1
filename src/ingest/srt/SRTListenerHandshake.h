#pragma once
// The listening end of an SRT connection: one value record answers every incoming handshake
// statelessly (SYN cookies from the caller's address, a secret and the minute), plus the
// routines that open a listening UDP port, compare and print socket addresses and tell a peer
// which address to call.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <sys/socket.h>

#include "ingest/srt/SRTCrypto.h"
#include "ingest/srt/SRTPacket.h"

struct ifaddrs;

namespace velmorant {

/// Reason codes of the listener's refusals (sent as handshake type 1000 + reason).
namespace SRTRejectReason {
inline constexpr uint32_t backlogFull = 5;
inline constexpr uint32_t badPassphrase = 10;
inline constexpr uint32_t encryptionMismatch = 11;
inline constexpr uint32_t streamIDForbidden = 1403;
}  // namespace SRTRejectReason

/// Why a listening port could not be opened.
struct SRTListenError {
    enum class Kind { socketFailed, portInUse, listenFailed };
    Kind kind = Kind::socketFailed;
    int port = 0;
    int errorNumber = 0;

    static SRTListenError socketFailed(int errorNumber) { return {Kind::socketFailed, 0, errorNumber}; }
    static SRTListenError portInUse(int port) { return {Kind::portInUse, port, 0}; }
    static SRTListenError listenFailed(int port, int errorNumber) { return {Kind::listenFailed, port, errorNumber}; }

    /// The operator text; `whoElse` names who else may hold the port.
    std::string message(std::string_view whoElse) const;
    bool operator==(const SRTListenError&) const = default;
};

/// An open socket descriptor, closed when this goes.
class SRTSocket {
public:
    SRTSocket() = default;
    explicit SRTSocket(int fd) : fd_(fd) {}
    SRTSocket(SRTSocket&& other) noexcept : fd_(other.release()) {}
    SRTSocket& operator=(SRTSocket&& other) noexcept;
    ~SRTSocket();
    SRTSocket(const SRTSocket&) = delete;
    SRTSocket& operator=(const SRTSocket&) = delete;

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release();
    /// The local port the socket is bound to, or 0.
    int localPort() const;

private:
    int fd_ = -1;
};

struct SRTListenerHandshake {
    /// This listener's own SRT socket ID, written into every reply.
    uint32_t socketID = 0;
    /// Empty: any stream ID (or none) is accepted; else the one a caller must present.
    std::string streamID;
    /// Empty: the listener is unencrypted.
    std::string passphrase;
    /// Key length in bytes advertised in induction replies (16, 24 or 32; 0 advertises nothing).
    int keyLength = 0;
    int64_t latencyMs = 0;
    /// Drawn once when the record is made, 1…0xFFFFFFFF.
    uint32_t cookieSecret = drawCookieSecret();

    struct Reply {
        SRT::Handshake handshake;
    };
    struct Refuse {
        SRT::Handshake handshake;
        std::string why;
    };
    struct Accepted {
        SRT::Handshake reply;
        std::shared_ptr<SRTCrypto> crypto;  // none when unencrypted
        int64_t latencyMs = 0;              // negotiated, not clamped
        uint32_t peerSocketID = 0;
        uint32_t initialSequence = 0;
    };
    struct None {};
    using Answer = std::variant<None, Reply, Refuse, Accepted>;

    /// What to do with one received handshake from `from`. Changes nothing; never fails.
    Answer answer(const SRT::Handshake& handshake, const sockaddr_storage& from,
                  std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;
    /// The rejection handshake for a received one; `reason` below 0xFFFFFC18.
    SRT::Handshake rejection(const SRT::Handshake& received, uint32_t reason) const;
    /// The SYN cookie of an address for a minute (seconds since 1970 ÷ 60).
    uint32_t cookie(const sockaddr_storage& from, int64_t minute) const;

    /// An open, non-blocking, dual-stack UDP socket bound to the port on every address, or why not.
    /// Address reuse stays off, so a port another socket holds is reported as in use.
    static std::variant<SRTSocket, SRTListenError> bind(int port);
    static bool sameAddress(const sockaddr_storage& a, const sockaddr_storage& b);
    /// "10.0.0.2:5000", "[fe80::1]:9000"; "?" when the address cannot be printed.
    static std::string describe(const sockaddr_storage& address);
    /// This machine's usable IPv4 addresses (up, not loopback, not link-local), no repeats.
    static std::vector<std::string> localAddresses();
    static std::vector<std::string> localAddresses(const ifaddrs* interfaces);
    /// The line that tells peers which address to call, e.g. "Senders call srt://192.168.1.20:9000".
    static std::string callLine(std::string_view who, int port);
    static std::string callLine(std::string_view who, int port, const std::vector<std::string>& addresses);

    static uint32_t drawCookieSecret();
};

}  // namespace velmorant
