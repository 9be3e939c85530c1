#pragma once
// The UDP side of an SRT connection: resolving a peer, opening a caller's connected socket or a
// listener's bound one, sending and receiving single datagrams, and handing socket readability
// to a serial queue. `SRTSocketProvider::system()` is the real one on POSIX sockets; tests give
// a scripted provider instead, so a connection can be driven without a network.
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <sys/socket.h>
#include <sys/types.h>

#include "ingest/srt/SRTBytes.h"
#include "ingest/srt/SRTListenerHandshake.h"

namespace velmorant {

class SerialQueue;

/// One open UDP socket. Used from one serial queue; `stopReading` and the destructor may be
/// called from that queue as well.
class SRTDatagramSocket {
public:
    virtual ~SRTDatagramSocket() = default;

    /// Sends one datagram: to `to` when given, else to the connected address. 0 when it went
    /// out, else the error number (EAGAIN, ENOBUFS, ECONNREFUSED, …).
    virtual int send(SRT::ByteView datagram, const sockaddr_storage* to = nullptr) = 0;
    /// One waiting datagram into `buffer` (longer ones are cut) with its sender's address:
    /// its length, or minus the error number (-EAGAIN when nothing waits).
    virtual ssize_t receive(std::span<uint8_t> buffer, sockaddr_storage& from) = 0;
    /// From now on runs `readable` on `queue` whenever datagrams may be waiting; one run at a
    /// time, and the next only after the previous one has returned (the run should read until
    /// `receive` gives -EAGAIN). Called once per socket.
    virtual void startReading(SerialQueue& queue, std::function<void()> readable) = 0;
    /// No run of `readable` starts after this returns (one already queued does nothing).
    virtual void stopReading() = 0;
};

/// Where connections get their sockets.
class SRTSocketProvider {
public:
    virtual ~SRTSocketProvider() = default;

    struct Resolved {
        std::vector<sockaddr_storage> addresses;
    };
    struct ResolveError {
        std::string text;  // the resolver's own text
    };
    /// The addresses of a host and port for UDP, in the resolver's order.
    virtual std::variant<Resolved, ResolveError> resolve(const std::string& host, int port) = 0;

    struct OpenError {
        enum class Stage { socket, connect };
        Stage stage = Stage::socket;
        int errorNumber = 0;
    };
    /// Socket buffer sizes in bytes: a sender wants room to send, a receiver room to receive.
    struct BufferSizes {
        int sendBytes = 0;
        int receiveBytes = 0;
        bool operator==(const BufferSizes&) const = default;
    };
    static constexpr BufferSizes senderBuffers{4'194'304, 1'048'576};
    static constexpr BufferSizes receiverBuffers{1'048'576, 4'194'304};
    /// A non-blocking UDP socket connected to `address`, with buffers of `buffers`' sizes.
    virtual std::variant<std::unique_ptr<SRTDatagramSocket>, OpenError> openCaller(const sockaddr_storage& address,
                                                                                    BufferSizes buffers) = 0;
    /// A non-blocking UDP socket bound to `port` on every address (`SRTListenerHandshake::bind`).
    virtual std::variant<std::unique_ptr<SRTDatagramSocket>, SRTListenError> bind(int port) = 0;

    /// The POSIX sockets of this computer.
    static std::shared_ptr<SRTSocketProvider> system();
};

/// The length of a socket address of its family (0 for an unknown family).
socklen_t socketAddressLength(const sockaddr_storage& address);
/// The address bytes of an IPv4 (4) or IPv6 (16) socket address; empty for other families.
SRT::Bytes socketAddressBytes(const sockaddr_storage& address);

}  // namespace velmorant
