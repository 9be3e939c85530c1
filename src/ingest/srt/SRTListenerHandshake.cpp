#include "ingest/srt/SRTListenerHandshake.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <fmt/format.h>

#include "ingest/srt/SRTDatagramSocket.h"
#include "ingest/srt/SRTUnicode.h"

namespace velmorant {

namespace {

constexpr int socketBufferBytes = 4'194'304;

uint32_t fnv1a32(std::string_view text) {
    uint32_t hash = 0x811C9DC5u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x01000193u;
    }
    return hash;
}

SRT::Handshake replyTo(const SRT::Handshake& received, uint32_t ownSocketID) {
    SRT::Handshake reply;
    reply.version = 5;
    reply.initialSequence = received.initialSequence;
    reply.mtu = SRT::handshakeMTU;
    reply.flowWindow = SRT::handshakeFlowWindow;
    reply.socketID = ownSocketID;
    reply.cookie = received.cookie;
    reply.peerIP = received.peerIP;
    return reply;
}

}  // namespace

std::string SRTListenError::message(std::string_view whoElse) const {
    switch (kind) {
    case Kind::socketFailed: return fmt::format("Can't open a network socket ({})", errorNumber);
    case Kind::portInUse: return fmt::format("Port {} is already in use ({} listens on it).", port, whoElse);
    case Kind::listenFailed: return fmt::format("Can't listen on port {} ({}).", port, std::strerror(errorNumber));
    }
    return {};
}

SRTSocket& SRTSocket::operator=(SRTSocket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

SRTSocket::~SRTSocket() {
    if (fd_ >= 0) ::close(fd_);
}

int SRTSocket::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int SRTSocket::localPort() const {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    return 0;
}

uint32_t SRTListenerHandshake::drawCookieSecret() {
    std::random_device device;
    return std::uniform_int_distribution<uint32_t>(1, 0xFFFFFFFFu)(device);
}

uint32_t SRTListenerHandshake::cookie(const sockaddr_storage& from, int64_t minute) const {
    const uint32_t hash = fnv1a32(fmt::format("{}/{}/{}", describe(from), cookieSecret, minute));
    // Any fixed reduction to a non-zero value below 2^31 serves: only this listener compares them.
    const uint32_t reduced = hash & 0x7FFFFFFFu;
    return reduced == 0 ? 1 : reduced;
}

SRT::Handshake SRTListenerHandshake::rejection(const SRT::Handshake& received, uint32_t reason) const {
    SRT::Handshake reply = replyTo(received, socketID);
    reply.type = SRT::HandshakeType::rejectionBase + reason;
    return reply;
}

SRTListenerHandshake::Answer SRTListenerHandshake::answer(const SRT::Handshake& handshake, const sockaddr_storage& from,
                                                          std::chrono::system_clock::time_point now) const {
    const int64_t minute = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() / 60;

    if (handshake.type == SRT::HandshakeType::induction) {
        SRT::Handshake reply = replyTo(handshake, socketID);
        reply.encryption = passphrase.empty() ? 0 : uint16_t(keyLength / 8);
        reply.extensionField = SRT::ExtensionFlag::listenerInduction;
        reply.type = SRT::HandshakeType::induction;
        reply.cookie = cookie(from, minute);
        return Reply{std::move(reply)};
    }
    if (handshake.type != SRT::HandshakeType::conclusion) return None{};

    if (handshake.version < 5) return None{};
    if (handshake.cookie != cookie(from, minute) && handshake.cookie != cookie(from, minute - 1)) return None{};

    const auto streamBlock = handshake.extension(SRT::ExtensionType::streamID);
    const std::string callerStreamID = streamBlock ? SRT::streamID(*streamBlock) : std::string();
    if (!streamID.empty() && !SRT::canonicallyEquivalent(streamID, callerStreamID)) {
        return Refuse{rejection(handshake, SRTRejectReason::streamIDForbidden), "another stream ID"};
    }

    const auto keyMaterial = handshake.extension(SRT::ExtensionType::keyMaterialRequest);
    std::shared_ptr<SRTCrypto> crypto;
    if (!passphrase.empty() && !keyMaterial) {
        return Refuse{rejection(handshake, SRTRejectReason::encryptionMismatch),
                      "it is unencrypted and a passphrase is set here"};
    }
    if (passphrase.empty() && keyMaterial) {
        return Refuse{rejection(handshake, SRTRejectReason::encryptionMismatch),
                      "it encrypts and no passphrase is set here"};
    }
    if (keyMaterial) {
        try {
            crypto = std::make_shared<SRTCrypto>(passphrase, *keyMaterial);
        } catch (const SRTCrypto::Failure& failure) {
            return Refuse{rejection(handshake, SRTRejectReason::badPassphrase), failure.message()};
        }
    }

    const auto request = handshake.extension(SRT::ExtensionType::handshakeRequest);
    const int64_t callerLatency = request ? SRT::negotiatedLatency(*request).value_or(0) : 0;
    const int64_t latency = std::max(latencyMs, callerLatency);

    SRT::Handshake reply = replyTo(handshake, socketID);
    reply.extensionField = SRT::ExtensionFlag::handshake | (keyMaterial ? SRT::ExtensionFlag::keyMaterial : 0);
    reply.type = SRT::HandshakeType::conclusion;
    reply.extensions.push_back({SRT::ExtensionType::handshakeResponse, SRT::handshakeOptions(latency)});
    if (keyMaterial) {
        reply.extensions.push_back({SRT::ExtensionType::keyMaterialResponse, SRT::Bytes(keyMaterial->begin(), keyMaterial->end())});
    }
    return Accepted{std::move(reply), std::move(crypto), latency, handshake.socketID, handshake.initialSequence};
}

std::variant<SRTSocket, SRTListenError> SRTListenerHandshake::bind(int port) {
    if (port < 0 || port > 65535) return SRTListenError::listenFailed(port, EINVAL);
    // Close-on-exec keeps spawned helper programs from holding the port after it is closed here.
    SRTSocket socket(::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket.isOpen()) return SRTListenError::socketFailed(errno);
    const int off = 0;
    const int buffer = socketBufferBytes;
    // No SO_REUSEADDR: on Linux it lets a second UDP socket share the port and split its
    // packets silently. UDP leaves no TIME_WAIT behind, so a closed port binds again at once.
    setsockopt(socket.fd(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off));
    setsockopt(socket.fd(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
    setsockopt(socket.fd(), SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
    fcntl(socket.fd(), F_SETFL, fcntl(socket.fd(), F_GETFL) | O_NONBLOCK);

    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(uint16_t(port));
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        const int error = errno;
        if (error == EADDRINUSE) return SRTListenError::portInUse(port);
        return SRTListenError::listenFailed(port, error);
    }
    return socket;
}

bool SRTListenerHandshake::sameAddress(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) return false;
    if (a.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, 16) == 0;
    }
    const auto& x = reinterpret_cast<const sockaddr_in&>(a);
    const auto& y = reinterpret_cast<const sockaddr_in&>(b);
    return x.sin_port == y.sin_port && std::memcmp(&x.sin_addr, &y.sin_addr, 4) == 0;
}

std::string SRTListenerHandshake::describe(const sockaddr_storage& address) {
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    const socklen_t length = socketAddressLength(address);
    if (length == 0 || getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof(host), service,
                                   sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        return "?";
    }
    std::string_view name = host;
    if (name.starts_with("::ffff:")) name.remove_prefix(7);
    if (name.find(':') != std::string_view::npos) return fmt::format("[{}]:{}", name, service);
    return fmt::format("{}:{}", name, service);
}

std::vector<std::string> SRTListenerHandshake::localAddresses(const ifaddrs* interfaces) {
    std::vector<std::string> addresses;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN];
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text))) continue;
        const std::string value = text;
        if (value.starts_with("169.254.")) continue;
        if (std::find(addresses.begin(), addresses.end(), value) == addresses.end()) addresses.push_back(value);
    }
    return addresses;
}

std::vector<std::string> SRTListenerHandshake::localAddresses() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return {};
    std::vector<std::string> addresses = localAddresses(interfaces);
    freeifaddrs(interfaces);
    return addresses;
}

std::string SRTListenerHandshake::callLine(std::string_view who, int port) {
    return callLine(who, port, localAddresses());
}

std::string SRTListenerHandshake::callLine(std::string_view who, int port, const std::vector<std::string>& addresses) {
    if (addresses.empty()) {
        return fmt::format("No network connection: {} can't reach this computer.", SRT::lowercased(who));
    }
    std::string line = fmt::format("{} call ", who);
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (i > 0) line += " or ";
        line += fmt::format("srt://{}:{}", addresses[i], port);
    }
    return line;
}

}  // namespace velmorant
