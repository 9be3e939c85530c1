#pragma once
// The sending end of an SRT live stream (handshake version 5) over one UDP socket, as caller
// or as a listener serving one receiver at a time. It cuts MPEG-TS bytes into data packets of
// seven transport packets, encrypts them when a passphrase is set, paces them under a bit-rate
// ceiling, keeps them until they are acknowledged or too late, retransmits what the receiver
// reports lost and keeps the counters the stream's health reads.
//
// All work runs on the connection's queue (".srt"): `connect`, `close` and `send` only
// schedule it there, socket readability is handed to it and a 2 ms timer ticks on it, timed on
// the clock the connection was given. Failures become states with an operator's text; the
// passphrase never reaches a log line.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/socket.h>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/RepeatingTimer.h"
#include "base/SerialQueue.h"
#include "ingest/srt/SRTCallerHandshake.h"
#include "ingest/srt/SRTCrypto.h"
#include "ingest/srt/SRTDatagramSocket.h"
#include "ingest/srt/SRTListenerHandshake.h"
#include "ingest/srt/SRTPacket.h"
#include "streaming/SRTConnectionState.h"
#include "streaming/SRTEndpoint.h"
#include "streaming/SRTStatistics.h"

namespace velmorant {

class SRTConnection {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.srt";
    static constexpr int64_t tickNs = 2'000'000;
    static constexpr int64_t connectTimeoutNs = 5'000'000'000;
    static constexpr int64_t handshakeRepeatNs = 250'000'000;
    static constexpr int64_t silenceLimitNs = 5'000'000'000;
    static constexpr int64_t quietReceiverNs = 2'000'000'000;
    static constexpr int64_t keepAliveNs = 1'000'000'000;
    static constexpr size_t payloadSize = 1316;
    static constexpr size_t headerSize = 16;
    static constexpr double burstBytes = 42'624;  // 32 packets of 1,332 bytes
    static constexpr size_t maximumLossWalk = 4096;
    static constexpr double reportStepNs = 10'000'000;
    static constexpr size_t receiveSize = 2048;
    /// A full acknowledgement that acknowledges more than the last one is answered with an
    /// ACKACK at most this often; one that repeats an acknowledgement always is (see
    /// `ackReceived`).
    static constexpr int64_t ackAckIntervalNs = 100'000'000;

    /// One data packet in the send buffer.
    struct Entry {
        /// The packet as first sent: header and payload, encrypted when a cipher is set.
        SRT::Bytes packet;
        int64_t originNs = 0;
        /// When it was last retransmitted; 0 when never.
        int64_t resentNs = 0;
    };

    /// Opens nothing. `passphrase` empty: unencrypted; `keyLength` in bytes (16, 24, 32);
    /// `maxBitrate` in bits per second is the pacing ceiling.
    SRTConnection(SRTEndpoint endpoint, std::string passphrase, int keyLength, double maxBitrate,
                  HostClock& clock = HostClock::system(),
                  std::shared_ptr<SRTSocketProvider> sockets = SRTSocketProvider::system());
    /// Shuts down (see `shutdown`); an open socket is closed.
    ~SRTConnection();
    SRTConnection(const SRTConnection&) = delete;
    SRTConnection& operator=(const SRTConnection&) = delete;

    /// Starts the one attempt of this connection: listens for a listener endpoint, calls
    /// otherwise. Only an idle connection starts.
    void connect();
    /// Ends the connection: two shutdown packets when connected, then `closed` (a failed
    /// connection stays failed).
    void close();
    /// MPEG-TS bytes (whole 188-byte packets) to send; discarded unless connected.
    void send(SRT::Bytes bytes);

    /// Readable from any thread.
    SRTConnectionState state() const;
    /// Bytes waiting to go out: packets never sent plus packets queued for retransmission.
    int64_t pendingBytes() const;
    SRTStatistics statistics() const;
    const SRTEndpoint& endpoint() const { return endpoint_; }
    /// The clock time of the newest tick of the 2 ms timer (0 before the first).
    int64_t lastTickNs() const { return lastTickNs_.load(); }

    /// The message number after `message`: 1 … 0x3FFFFFF, then 1 again.
    static uint32_t messageAfter(uint32_t message) { return message >= 0x3FFFFFF ? 1 : message + 1; }

    /// Every state change, called on the connection's queue.
    [[nodiscard]] Connection connectStateChange(std::function<void(const SRTConnectionState&)> listener);

    /// Stops the timer and the socket's reading, closes the socket and drains the queue; ends
    /// the state listeners' connections. The state and statistics stay readable. Idempotent;
    /// not from the connection's own queue.
    void shutdown();

private:
    // Connection and handshake.
    void start();
    void call();
    void listen();
    bool openSocket();
    void startReading();
    void startTimer();
    void setState(SRTConnectionState state);
    void readAvailable();
    void received(SRT::ByteView datagram, const sockaddr_storage& from);
    void handshakeReceived(SRT::ByteView body);
    void sendConclusion();
    void listenerHandshake(SRT::ByteView body, const sockaddr_storage& from);
    void tick();
    bool transmit(SRT::ByteView datagram);
    bool transmit(SRT::ByteView datagram, const sockaddr_storage& to);
    bool sent(int error);
    void sendControl(SRT::ControlType type, uint32_t typeSpecific, uint32_t destination, SRT::Bytes body = {});
    SRT::Bytes handshakePacket(const SRT::Handshake& handshake, uint32_t destination) const;
    uint32_t timestamp() const;
    void fail(const std::string& message);
    void peerGone(const std::string& message);
    void forgetReceiver();
    void teardown();
    void finish();
    std::string hostAndPort() const;

    // Data path.
    void accept(SRT::Bytes bytes);
    /// Makes a packet of `length` waiting bytes from `offset` on, made (and stamped) at `timeNs`.
    void makePacket(size_t offset, size_t length, int64_t timeNs);
    /// Packs the bytes waiting for a full payload once they have waited their share of the latency.
    void packWaiting(int64_t now, bool always);
    /// Nothing new has gone out for a retransmission time-out: queues what is still unacknowledged.
    void retransmitUnanswered(int64_t now);
    int64_t latencyMs() const;
    void pump();
    void dropExpired(int64_t now);
    void ackReceived(const SRT::ControlHeader& ack);
    void nakReceived(SRT::ByteView body);
    int64_t removeFront(int64_t count);
    void resetSendBuffer(uint32_t initialSequence);
    /// The live entry of a sequence number, or null when it is not in the buffer.
    Entry* entry(uint32_t sequence);
    void recycle(Entry& entry);
    void addPending(int64_t bytes);

    const SRTEndpoint endpoint_;
    const std::string passphrase_;
    const int keyLength_;
    const double maxBitrate_;
    HostClock& clock_;
    const std::shared_ptr<SRTSocketProvider> sockets_;

    // Owned and touched on the queue only.
    std::unique_ptr<SRTDatagramSocket> socket_;
    std::unique_ptr<RepeatingTimer> timer_;
    std::shared_ptr<SRTCrypto> crypto_;
    SRTConnectionState stage_;
    const uint32_t socketID_;
    uint32_t peerSocketID_ = 0;
    SRT::Bytes peerIPField_ = SRT::Bytes(16, 0);
    uint32_t cookie_ = 0;
    const uint32_t initialSequence_;
    int64_t startNs_ = 0;
    std::optional<SRT::Bytes> handshake_;
    int64_t handshakeSentNs_ = 0;
    int64_t connectDeadlineNs_ = 0;
    int64_t lastHeardNs_ = 0;
    int64_t lastSentNs_ = 0;
    bool sentConclusion_ = false;
    bool refused_ = false;
    std::optional<SRTListenerHandshake> listener_;
    sockaddr_storage peerAddress_{};
    bool hasPeer_ = false;
    std::optional<SRT::Bytes> conclusionReply_;

    std::vector<Entry> entries_;
    size_t head_ = 0;
    uint32_t baseSequence_ = 0;
    uint32_t nextSequence_ = 0;
    uint32_t nextNew_ = 0;
    uint32_t nextMessage_ = 1;
    std::deque<uint32_t> retransmitQueue_;
    std::unordered_set<uint32_t> retransmitQueued_;
    double tokens_ = 0;
    int64_t lastRefillNs_ = 0;
    double rttUs_ = 100'000;
    // When an ACKACK last went out, and the highest sequence a full acknowledgement acknowledged
    // (valid with `heardFullAck_`).
    int64_t lastAckAckNs_ = 0;
    uint32_t fullAckedUpTo_ = 0;
    bool heardFullAck_ = false;
    // Bytes waiting to fill a payload, and when the first of them came.
    SRT::Bytes waiting_;
    int64_t waitingSinceNs_ = 0;
    // When a packet last went out for the first time, and when the unacknowledged ones were last
    // queued again because nothing followed them.
    int64_t lastNewSentNs_ = 0;
    int64_t lastUnansweredNs_ = 0;
    // Buffers of packets that left the send buffer, made into new packets again.
    std::vector<SRT::Bytes> spare_;
    std::vector<uint8_t> receiveBuffer_ = std::vector<uint8_t>(receiveSize);

    mutable std::mutex lock_;
    SRTConnectionState state_;
    int64_t pendingBytes_ = 0;
    SRTStatistics stats_;

    std::atomic<int64_t> lastTickNs_{0};
    Signal<SRTConnectionState> stateChanged_;
    std::atomic<bool> shutDown_{false};
    // Declared last, so destroyed first: the closures on it (which use `this`) have all run,
    // or are dropped undue, before any other member goes.
    SerialQueue queue_;
};

}  // namespace velmorant
