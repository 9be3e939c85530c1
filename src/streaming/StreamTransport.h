#pragma once
// A byte-stream client connection with a state: what the RTMP publishing connection talks
// through. Its listeners may be called on a thread of the transport's choosing; the user hops
// to its own queue.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Connection.h"
#include "streaming/AMF0.h"

namespace velmorant {

struct StreamTransportState {
    enum class Kind { failed, idle, connecting, ready, cancelled };
    Kind kind = Kind::idle;
    /// The failure's text for `failed`; empty otherwise.
    std::string text;

    static StreamTransportState failed(std::string text) { return {Kind::failed, std::move(text)}; }
    static StreamTransportState idle() { return {Kind::idle, {}}; }
    static StreamTransportState connecting() { return {Kind::connecting, {}}; }
    static StreamTransportState ready() { return {Kind::ready, {}}; }
    static StreamTransportState cancelled() { return {Kind::cancelled, {}}; }

    bool operator==(const StreamTransportState&) const = default;
    /// The case name, with the text for `failed`: "ready", "failed(connection refused)".
    std::string description() const;
};

/// Why a send did not complete.
struct StreamTransportError {
    std::string domain;
    int code = 0;
    std::string description;
    bool operator==(const StreamTransportError&) const = default;
};

class StreamTransport {
public:
    using ReceiveListener = std::function<void(ByteView)>;
    using StateListener = std::function<void(const StreamTransportState&)>;
    using SendCompletion = std::function<void(std::optional<StreamTransportError>)>;

    virtual ~StreamTransport() = default;

    /// Received bytes, in order.
    [[nodiscard]] virtual Connection connectReceive(ReceiveListener listener) = 0;
    /// Every state change.
    [[nodiscard]] virtual Connection connectStateChange(StateListener listener) = 0;
    /// Starts the connection (once per transport). Port 1 to 65535.
    virtual void connect(std::string host, int port, bool tls) = 0;
    /// Sends the bytes; `completion` runs once, when they were written or could not be.
    virtual void send(Bytes bytes, SendCompletion completion) = 0;
    /// Ends the connection; the `cancelled` state follows.
    virtual void cancel() = 0;
    /// Cancels, ends the transport's thread and its listeners' connections. Idempotent; every
    /// send still waiting has completed when it returns.
    virtual void shutdown() = 0;
};

/// Makes a new transport for each connection attempt.
using StreamTransportFactory = std::function<std::shared_ptr<StreamTransport>()>;

}  // namespace velmorant
