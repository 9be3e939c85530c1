#pragma once
// The receiving end of one live SRT stream over UDP: calls a sender that listens, or waits on a
// port for a sender that calls. Completes the handshake, decrypts, reports losses and hands the
// payload on in sequence order at its playout time (SRTReceiveBuffer).
//
// All work runs on the receiver's queue (".srt.receive"): `start` and `stop` only schedule it,
// socket readability is handed to it and a 2 ms timer on absolute deadlines ticks on it, timed
// on the clock the receiver was given. Payload and state listeners are called on that queue.
// A receiver runs once: from `idle` to `failed` or `closed`; its owner makes a new one to try
// again. Failures become states with an operator's text; the passphrase never reaches a log
// line or a text.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <sys/socket.h>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/RepeatingTimer.h"
#include "base/SerialQueue.h"
#include "ingest/srt/SRTCrypto.h"
#include "ingest/srt/SRTDatagramSocket.h"
#include "ingest/srt/SRTInputSetting.h"
#include "ingest/srt/SRTListenerHandshake.h"
#include "ingest/srt/SRTReceiveBuffer.h"
#include "ingest/srt/SRTReceiverStatistics.h"

namespace velmorant {

struct SRTReceiverState {
    enum class Kind { idle, waiting, connecting, connected, failed, closed };
    Kind kind = Kind::idle;
    /// `waiting`: the port listened on.
    int64_t port = 0;
    /// `connected`: the peer's name. `failed`: the operator's text.
    std::string text;
    /// `failed` only: the listening port could not be opened (retrying cannot help).
    bool portUnavailable = false;

    static SRTReceiverState make(Kind kind) { return {kind, 0, {}, false}; }
    static SRTReceiverState waiting(int64_t port) { return {Kind::waiting, port, {}, false}; }
    static SRTReceiverState connected(std::string peer) { return {Kind::connected, 0, std::move(peer), false}; }
    static SRTReceiverState failed(std::string text, bool portUnavailable = false) {
        return {Kind::failed, 0, std::move(text), portUnavailable};
    }
    bool operator==(const SRTReceiverState&) const = default;
    std::string description() const;
};

class SRTReceiver {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.srt.receive";
    static constexpr int64_t tickNs = 2'000'000;
    static constexpr int64_t connectTimeoutNs = 5'000'000'000;
    static constexpr int64_t handshakeRepeatNs = 250'000'000;
    static constexpr int64_t silenceLimitNs = 5'000'000'000;
    static constexpr int64_t quietSenderNs = 2'000'000'000;
    static constexpr int64_t keepAliveNs = 1'000'000'000;
    static constexpr size_t receiveSize = 2048;

    /// Opens nothing. `passphrase` empty: unencrypted; `streamID` empty: none; `keyLength` in
    /// bytes (16, 24, 32) for the key this end makes as caller.
    SRTReceiver(SRTReceiverMode mode, int64_t latencyMs, std::string passphrase, std::string streamID,
                int keyLength, HostClock& clock = HostClock::system(),
                std::shared_ptr<SRTSocketProvider> sockets = SRTSocketProvider::system());
    /// Shuts down (see `shutdown`).
    ~SRTReceiver();
    SRTReceiver(const SRTReceiver&) = delete;
    SRTReceiver& operator=(const SRTReceiver&) = delete;

    /// Starts the one run: listens or calls. Only an idle receiver starts.
    void start();
    /// Ends the run: two shutdown packets when connected, then `closed` (also after `failed`).
    void stop();

    /// Delivered payload bytes, in sequence order; valid during the call only.
    [[nodiscard]] Connection connectPayload(std::function<void(SRT::ByteView)> listener);
    /// Every state change.
    [[nodiscard]] Connection connectStateChange(std::function<void(const SRTReceiverState&)> listener);
    /// A listener turned a caller away (another stream ID, a passphrase that does not match):
    /// the reason, in the operator's words. The state does not change.
    [[nodiscard]] Connection connectRefusal(std::function<void(const std::string&)> listener);

    /// Readable from any thread.
    SRTReceiverState state() const;
    SRTReceiverStatistics statistics() const;
    /// The clock time of the newest tick (0 before the first).
    int64_t lastTickNs() const { return lastTickNs_.load(); }
    uint32_t socketID() const { return socketID_; }

    /// Stops the timer and the socket's reading, closes the socket and drains the queue; ends
    /// the listeners' connections. Idempotent; not from the receiver's own queue.
    void shutdown();

private:
    void startStep();
    void stopStep();
    bool openCaller();
    void listen();
    void startTimer();
    void setState(SRTReceiverState state);
    void readAvailable();
    void received(SRT::ByteView datagram, const sockaddr_storage& from);
    void callerHandshake(SRT::ByteView contents);
    void listenerHandshake(SRT::ByteView contents, const sockaddr_storage& from);
    void connected(uint32_t initialSequence, int64_t latencyMs);
    void tick();
    void beginCall();
    void sendControl(SRT::ControlType type, uint32_t typeSpecific, SRT::Bytes contents = {});
    bool transmit(SRT::ByteView datagram);
    SRT::Bytes reply(const SRT::Handshake& handshake, const sockaddr_storage& to, uint32_t destination);
    uint32_t timestamp() const;
    void senderLeft(const std::string& reason);
    void resetConnection();
    void fail(const std::string& message, bool portUnavailable = false);
    void teardown();
    std::string encryptedSuffix() const;

    const SRTReceiverMode mode_;
    const int64_t latencyMs_;
    const std::string passphrase_;
    const std::string streamID_;
    const int keyLength_;
    HostClock& clock_;
    const std::shared_ptr<SRTSocketProvider> sockets_;

    // Owned and touched on the queue only.
    std::unique_ptr<SRTDatagramSocket> socket_;
    std::unique_ptr<RepeatingTimer> timer_;
    SRTReceiverState stage_;
    const uint32_t socketID_;
    uint32_t peerSocketID_ = 0;
    sockaddr_storage peerAddress_{};
    bool hasPeer_ = false;
    std::string peerName_;
    std::shared_ptr<SRTCrypto> crypto_;
    int64_t startNs_ = 0;
    int64_t lastHeardNs_ = 0;
    int64_t lastSentNs_ = 0;
    SRTListenerHandshake listener_;
    std::optional<SRT::Bytes> conclusionReply_;
    std::optional<SRT::Bytes> handshake_;
    int64_t handshakeSentNs_ = 0;
    int64_t connectDeadlineNs_ = 0;
    uint32_t cookie_ = 0;
    bool sentConclusion_ = false;
    const uint32_t callerSequence_;
    bool refused_ = false;
    SRT::Bytes peerIP_ = SRT::Bytes(16, 0);
    SRTReceiveBuffer buffer_;
    std::vector<uint8_t> receiveBuffer_ = std::vector<uint8_t>(receiveSize);

    mutable std::mutex lock_;
    SRTReceiverState state_;
    std::optional<int64_t> statsLatencyMs_;
    std::optional<std::string> statsPeer_;

    std::atomic<int64_t> lastTickNs_{0};
    Signal<SRT::ByteView> payload_;
    Signal<SRTReceiverState> stateChanged_;
    Signal<std::string> callerRefused_;
    std::atomic<bool> shutDown_{false};
    // Declared last, so destroyed first: the closures on it (which use `this`) have all run,
    // or are dropped undue, before any other member goes.
    SerialQueue queue_;
};

}  // namespace velmorant
