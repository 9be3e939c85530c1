#pragma once
// The receiving engine of an SRT live connection once a sender is connected: data packet
// intake (decryption, counting, time base, loss detection with an immediate NAK), the receive
// buffer, timed delivery at the sender's timestamp plus the latency, ACKs every 10 ms, the
// periodic NAK sweep, the round-trip estimate from ACKACKs and drop requests.
//
// Times are passed in (monotonic nanoseconds), so tests drive it on virtual time. Used on one
// serial queue; only `statistics()` may be read from any thread.
//
// The buffer is bounded: it holds at most `capacity` consecutive sequence numbers from the
// next one to deliver. A packet beyond that window is not stored; when nothing is held it
// moves the window to itself (the numbers skipped count as dropped), so a sender that jumps far
// ahead costs a burst of drops, never a stalled input or unbounded memory.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ingest/srt/SRTBytes.h"
#include "ingest/srt/SRTCrypto.h"
#include "ingest/srt/SRTPacket.h"
#include "ingest/srt/SRTReceiverStatistics.h"

namespace velmorant {

class SRTReceiveBuffer {
public:
    static constexpr uint32_t capacity = 8192;
    static constexpr size_t maximumNakRanges = 350;
    static constexpr int64_t ackIntervalNs = 10'000'000;
    static constexpr int64_t nakSweepIntervalNs = 20'000'000;
    static constexpr size_t ackHistoryLimit = 200;

    /// Sends one control packet to the peer: type, type-specific word, contents.
    using SendControl = std::function<void(SRT::ControlType, uint32_t, SRT::Bytes)>;
    /// Receives the payloads that came due in one tick, concatenated in sequence order.
    using Deliver = std::function<void(SRT::Bytes)>;

    SRTReceiveBuffer(SendControl sendControl, Deliver deliver);

    /// A sender was accepted: delivery starts at its initial sequence number.
    void connected(uint32_t initialSequence, int64_t latencyMs, int64_t nowNs);
    /// Forgets one sender: buffer, losses, ACK history, timestamp unwrapping and time base. The
    /// round-trip estimate, ACK numbering, rates and counters stay.
    void reset();
    /// The cipher of the connection (none: encrypted packets are discarded).
    void setCrypto(std::shared_ptr<SRTCrypto> crypto) { crypto_ = std::move(crypto); }

    /// One accepted data packet, header included.
    void dataReceived(SRT::ByteView packet, int64_t nowNs);
    void ackackReceived(uint32_t ackNumber, int64_t nowNs);
    void dropRequested(SRT::ByteView contents);
    /// The timer's work in its order: drift and rates, delivery, ACK, NAK sweep.
    void tick(int64_t nowNs);

    void followDrift(int64_t nowNs);
    void deliver(int64_t nowNs);
    void sendAck(int64_t nowNs);
    void periodicNak(int64_t nowNs);

    /// The counters and round-trip time (latency and peer are the connection's).
    SRTReceiverStatistics statistics() const;

    // Read by tests.
    uint32_t nextDeliver() const { return nextDeliver_; }
    uint32_t highest() const { return highest_; }
    size_t heldCount() const { return heldCount_; }
    size_t lossCount() const { return losses_.size(); }
    bool isLost(uint32_t sequence) const { return losses_.contains(sequence); }
    std::optional<int64_t> baseUs() const { return baseUs_; }
    int64_t unwrapTimestamp(uint32_t raw);
    double rttUs() const { return rttUs_; }
    double rttVarUs() const { return rttVarUs_; }
    uint32_t ackNumber() const { return ackNumber_; }
    size_t ackHistorySize() const { return ackSentNs_.size(); }
    void setAckNumber(uint32_t number) { ackNumber_ = number; }
    void setRoundTrip(double rttUs, double rttVarUs) { rttUs_ = rttUs, rttVarUs_ = rttVarUs; }

    /// The successor of a 31-bit sequence number.
    static uint32_t successor(uint32_t s) { return (s + 1) & 0x7FFFFFFF; }

private:
    struct Held {
        bool present = false;
        uint32_t sequence = 0;
        int64_t timestamp = 0;
        SRT::Bytes payload;
    };
    Held* held(uint32_t sequence);
    void store(uint32_t sequence, int64_t timestamp, SRT::ByteView payload);
    void sendNak(std::vector<uint32_t> numbers);
    /// Gives up every number from `nextDeliver_` up to the one before `to`.
    void skipTo(uint32_t to);
    bool due(const Held& packet, int64_t nowUs) const;
    template <class F>
    void count(F&& change) {
        std::lock_guard guard(lock_);
        change(stats_);
    }

    SendControl sendControl_;
    Deliver deliver_;
    std::shared_ptr<SRTCrypto> crypto_;

    // The window: slot sequence % capacity.
    std::vector<Held> slots_ = std::vector<Held>(capacity);
    size_t heldCount_ = 0;
    uint32_t nextDeliver_ = 0;
    uint32_t highest_ = 0;
    std::unordered_map<uint32_t, int64_t> losses_;
    int64_t latencyUs_ = 0;
    uint32_t lastRawTimestamp_ = 0;
    int64_t timestampWraps_ = 0;
    bool haveTimestamp_ = false;
    std::optional<int64_t> baseUs_;
    std::optional<int64_t> windowMinUs_;
    int64_t windowStartNs_ = 0;
    uint32_t ackNumber_ = 0;
    std::unordered_map<uint32_t, int64_t> ackSentNs_;
    int64_t lastAckNs_ = 0;
    int64_t lastNakSweepNs_ = 0;
    double rttUs_ = 100'000.0;
    double rttVarUs_ = 50'000.0;
    int64_t packetsSinceRate_ = 0;
    int64_t bytesSinceRate_ = 0;
    int64_t rateWindowNs_ = 0;
    uint32_t recvRatePackets_ = 0;
    uint32_t recvRateBytes_ = 0;
    SRT::Bytes scratch_;

    mutable std::mutex lock_;
    SRTReceiverStatistics stats_;
};

}  // namespace velmorant
