#pragma once
// Sockets for SRT connections under test: every datagram a connection sends is recorded, and
// the test hands it datagrams (or socket errors) as if a peer had sent them.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ingest/srt/SRTDatagramSocket.h"
#include "ingest/srt/SRTPacket.h"

namespace velmorant::test {

/// "127.0.0.1:port" (or "[::1]:port") as a socket address.
sockaddr_storage socketAddress(const std::string& host, int port);

/// A control packet with timestamp 0.
SRT::Bytes controlPacket(SRT::ControlType type, uint32_t typeSpecific, uint32_t destination, SRT::Bytes body = {});
SRT::Bytes handshakePacket(const SRT::Handshake& handshake, uint32_t destination);
/// The handshake of a sent datagram, or none.
std::optional<SRT::Handshake> handshakeOf(const SRT::Bytes& datagram);
/// A listener's answers to a caller's requests: the induction response (SRT magic, a cookie)
/// and the accepting conclusion response with `latency` and, when asked for, key material.
SRT::Handshake inductionResponse(const SRT::Handshake& request, uint32_t socketID, uint32_t version = 5);
SRT::Handshake conclusionResponse(const SRT::Handshake& request, uint32_t socketID, int latency);

class ScriptedSocket {
public:
    struct Sent {
        SRT::Bytes bytes;
        std::optional<sockaddr_storage> to;  // none: to the connected address
    };

    /// Everything sent so far.
    std::vector<Sent> sent() const;
    std::vector<SRT::Bytes> sentBytes() const;
    size_t sentCount() const;
    /// Hands a datagram to the connection and returns once it has read it.
    void deliver(const SRT::Bytes& datagram, const sockaddr_storage& from);
    /// The next read fails with this error, then the socket is drained.
    void deliverError(int errorNumber);
    /// Sends fail with this error (0: they succeed).
    void failSends(int errorNumber);
    /// From now on sent datagrams are only counted, except handshakes.
    void keepOnlyHandshakes();
    bool reading() const;

    // What the connection's socket calls.
    int send(SRT::ByteView datagram, const sockaddr_storage* to);
    ssize_t receive(std::span<uint8_t> buffer, sockaddr_storage& from);
    void startReading(SerialQueue& queue, std::function<void()> readable);
    void stopReading();

private:
    void post();

    struct Incoming {
        SRT::Bytes bytes;
        sockaddr_storage from{};
        int error = 0;
    };
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
    std::deque<Incoming> inbox_;
    int sendError_ = 0;
    bool keepAll_ = true;
    size_t count_ = 0;
    SerialQueue* queue_ = nullptr;
    std::function<void()> readable_;
    bool reading_ = false;
};

class ScriptedSockets final : public SRTSocketProvider {
public:
    /// What `resolve` gives: these addresses, or the error text when set.
    std::vector<sockaddr_storage> addresses{socketAddress("127.0.0.1", 9000)};
    std::optional<std::string> resolveError;
    std::optional<OpenError> openError;
    std::optional<SRTListenError> bindError;

    std::variant<Resolved, ResolveError> resolve(const std::string& host, int port) override;
    std::variant<std::unique_ptr<SRTDatagramSocket>, OpenError> openCaller(const sockaddr_storage& address,
                                                                            BufferSizes buffers) override;
    std::variant<std::unique_ptr<SRTDatagramSocket>, SRTListenError> bind(int port) override;

    /// The newest socket handed out, or null.
    std::shared_ptr<ScriptedSocket> last() const;
    std::optional<sockaddr_storage> calledAddress() const;
    /// The buffer sizes the last caller socket was opened with.
    std::optional<BufferSizes> calledBuffers() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<ScriptedSocket>> sockets_;
    std::optional<sockaddr_storage> called_;
    std::optional<BufferSizes> calledBuffers_;
};

}  // namespace velmorant::test
