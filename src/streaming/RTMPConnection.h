#pragma once
// The system's own RTMP client for publishing one live stream to an RTMP or RTMPS server:
// parses the server URL, connects through a `StreamTransport`, performs the handshake, runs
// connect → createStream → publish, answers the server's protocol control messages, and then
// carries metadata, audio and video until it is closed or fails. Every failure ends in
// `failed(text)` with the operator's text; the stream key never reaches a log line.
//
// All protocol work runs on the connection's queue (".rtmp"); time-outs run there too, timed
// on the clock the connection was given. State listeners are called on that queue.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/SerialQueue.h"
#include "streaming/AMF0.h"
#include "streaming/RTMPChunkReader.h"
#include "streaming/RTMPChunkWriter.h"
#include "streaming/StreamTransport.h"

namespace velmorant {

struct RTMPConnectionState {
    enum class Kind { failed, idle, connecting, handshaking, connected, publishing, closed };
    Kind kind = Kind::idle;
    /// The operator's text for `failed`; empty otherwise.
    std::string text;

    static RTMPConnectionState failed(std::string text) { return {Kind::failed, std::move(text)}; }
    static RTMPConnectionState make(Kind kind) { return {kind, {}}; }

    bool operator==(const RTMPConnectionState&) const = default;
    std::string_view caseName() const;
    /// The case name, with the text for `failed`.
    std::string description() const;
};

/// A usable server URL, taken apart.
struct RTMPURL {
    std::string host;
    int port = 0;
    bool tls = false;
    std::string app;
    std::string tcUrl;
    bool operator==(const RTMPURL&) const = default;
};

class RTMPConnection {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.rtmp";
    static constexpr uint64_t defaultWindowAckSize = 2'500'000;
    static constexpr int handshakeSize = 1536;
    static constexpr int chunkSizeAfterHandshake = 4096;
    static constexpr const char* flashVersion = "FMLE/3.0 (compatible; Velmorant)";

    /// An idle connection over `transport`; its time-outs are timed on `clock`.
    explicit RTMPConnection(std::shared_ptr<StreamTransport> transport, HostClock& clock = HostClock::system());
    /// Shuts down (see `shutdown`).
    ~RTMPConnection();
    RTMPConnection(const RTMPConnection&) = delete;
    RTMPConnection& operator=(const RTMPConnection&) = delete;

    /// Starts the one attempt of this connection (asynchronously, on the queue).
    void connect(std::string url, std::string streamKey);
    /// Ends the connection (asynchronously): no command is sent, the state becomes `closed`
    /// unless the attempt has failed.
    void close();
    /// An encoded metadata payload (data message on chunk stream 5, timestamp 0).
    void sendMetadata(Bytes payload);
    /// An FLV video tag body (video message on chunk stream 6).
    void sendVideo(Bytes body, uint32_t timestampMs);
    /// An FLV audio tag body (audio message on chunk stream 4).
    void sendAudio(Bytes body, uint32_t timestampMs);

    /// Readable from any thread.
    RTMPConnectionState state() const;
    /// Bytes handed to the transport whose send has not completed.
    int64_t pendingBytes() const;
    /// Bytes whose send has completed.
    uint64_t bytesSent() const;

    /// Every state change, called on the connection's queue.
    [[nodiscard]] Connection connectStateChange(std::function<void(const RTMPConnectionState&)> listener);

    /// Stops listening to the transport, shuts it down, cancels the time-out and drains the
    /// queue; ends the state listeners' connections. Idempotent; not from the connection's
    /// own queue.
    void shutdown();

    /// The parts of a server URL, or none when it is not usable.
    static std::optional<RTMPURL> parse(std::string_view url);

private:
    void start(std::string url, std::string streamKey);
    void onTransportState(const StreamTransportState& state);
    void onReceive(Bytes bytes);
    void handleMessages(ByteView bytes);
    void handleMessage(const RTMPChunkReader::Message& message);
    void handleCommand(const std::vector<AMF0Value>& values);
    void sendMessage(uint32_t csid, RTMPMessageType type, uint32_t timestamp, uint32_t streamID, Bytes payload);
    void sendCommand(uint32_t csid, uint32_t streamID, const std::vector<AMF0Value>& values);
    void sendMedia(uint32_t csid, RTMPMessageType type, uint32_t timestamp, Bytes payload);
    void sendBytes(Bytes bytes);
    void arm(int seconds, std::string what);
    void cancelTimeout();
    void fail(const std::string& text);
    /// Fails with the server's refusal. Servers may quote the stream name back in it, and the
    /// text goes to the operator, the stream's health and the log, so the key is hidden there.
    void failRejected(const std::string& said);
    void setState(RTMPConnectionState state);
    /// `text` with every occurrence of the stream key hidden.
    std::string redacted(std::string text) const;

    // Owned and touched on the queue only.
    std::shared_ptr<StreamTransport> transport_;
    RTMPChunkReader reader_;
    RTMPChunkWriter writer_;
    Bytes handshakeBuffer_;
    Bytes c1_;
    RTMPConnectionState stage_;
    double transactionID_ = 1;
    uint32_t streamID_ = 0;
    std::string app_, tcUrl_, streamKey_;
    uint64_t windowAckSize_ = defaultWindowAckSize;
    uint64_t lastAckSent_ = 0;
    uint64_t timeoutGeneration_ = 0;

    mutable std::mutex lock_;
    int64_t pendingBytes_ = 0;
    uint64_t bytesSent_ = 0;
    RTMPConnectionState state_;

    Signal<RTMPConnectionState> stateChanged_;
    Connection receiveConnection_;
    Connection transportStateConnection_;
    std::atomic<bool> shutDown_{false};
    // Declared last, so destroyed first: the closures on it (which use `this`) have all run,
    // or are dropped undue, before any other member goes. `shutdown()` has by then ended every
    // source that could enqueue more.
    SerialQueue queue_;
};

}  // namespace velmorant
