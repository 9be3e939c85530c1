// The receiving engine on virtual time: timed delivery in order, loss reports and recovery,
// too-late drops, the bounded window (a far jump neither stalls delivery nor grows memory),
// timestamp unwrapping, ACK numbering and history, the round-trip estimate and drop requests.
#include <gtest/gtest.h>

#include <random>

#include "ingest/srt/SRTReceiveBuffer.h"
#include "SRTTestBytes.h"

namespace velmorant {
namespace {

using SRT::Bytes;
using SRT::ControlType;
using SRT::test::words;

constexpr int64_t millisecond = 1'000'000;
constexpr int64_t start = 10'000 * millisecond;
constexpr int64_t latencyMs = 120;

struct Sent {
    ControlType type;
    uint32_t typeSpecific;
    Bytes contents;
};

Bytes bufferDataPacket(uint32_t sequence, uint32_t timestampUs, Bytes payload, bool retransmitted = false) {
    Bytes out;
    SRT::appendBE(out, sequence & 0x7FFFFFFF);
    SRT::appendBE(out, 0xC0000001 | (retransmitted ? 0x04000000 : 0));
    SRT::appendBE(out, timestampUs);
    SRT::appendBE(out, 0x11223344);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

class SRTReceiveBufferTest : public ::testing::Test {
protected:
    SRTReceiveBuffer buffer{[this](ControlType type, uint32_t specific, Bytes contents) {
                                sent.push_back({type, specific, std::move(contents)});
                            },
                            [this](Bytes bytes) { delivered.push_back(std::move(bytes)); }};
    std::vector<Sent> sent;
    std::vector<Bytes> delivered;
    int64_t now = start;

    void connect(uint32_t initial = 0) { buffer.connected(initial, latencyMs, now); }
    /// Packet `sequence`, stamped `sequence` ms after the first, arriving now.
    void receive(uint32_t sequence, uint32_t stampMs, bool retransmitted = false) {
        buffer.dataReceived(bufferDataPacket(sequence, stampMs * 1000, {uint8_t(sequence)}, retransmitted), now);
    }
    std::vector<Sent> sentOf(ControlType type) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.type == type) out.push_back(s);
        return out;
    }
    Bytes allDelivered() const {
        Bytes out;
        for (const Bytes& b : delivered) out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    void runTo(int64_t until) {
        while (now < until) {
            now += 2 * millisecond;
            buffer.tick(now);
        }
    }
};

TEST_F(SRTReceiveBufferTest, InOrderPacketsLeaveAtTheirTimePlusLatencyOneCallPerTickOnlyAcksSent) {
    connect(5);
    // Packets 5, 6, 7 stamped 0, 1, 2 ms, all arriving now: due at now + 120, 121, 122 ms.
    for (uint32_t k = 0; k < 3; ++k) receive(5 + k, k);
    runTo(start + 118 * millisecond);
    EXPECT_TRUE(delivered.empty());
    runTo(start + 122 * millisecond);
    EXPECT_EQ(allDelivered(), (Bytes{5, 6, 7}));
    EXPECT_EQ(delivered.size(), 2u) << "5 and 6 came due in one tick, 7 in the next";
    for (const Sent& s : sent) EXPECT_EQ(s.type, ControlType::ack);
    EXPECT_EQ(sentOf(ControlType::ack).size(), 13u) << "an ACK at the first tick (2 millisecond), then every 10 millisecond to 122 millisecond";
    const Sent last = sentOf(ControlType::ack).back();
    EXPECT_EQ(*SRT::beUInt32(last.contents, 0), 8u) << "all up to 7 received";
    EXPECT_EQ(last.contents.size(), 28u);
    EXPECT_EQ(buffer.statistics().bytesReceived, 3u * 17) << "payload plus the 16-byte header";
}

TEST_F(SRTReceiveBufferTest, AMissingPacketIsReportedRecoveredOrDroppedWhenTheNextIsDue) {
    for (const bool arrives : {true, false}) {
        SCOPED_TRACE(arrives ? "retransmission in time" : "never retransmitted");
        SRTReceiveBuffer engine([&](ControlType type, uint32_t specific, Bytes contents) {
            sent.push_back({type, specific, std::move(contents)});
        }, [&](Bytes bytes) { delivered.push_back(std::move(bytes)); });
        sent.clear();
        delivered.clear();
        now = start;
        engine.connected(4, latencyMs, now);
        engine.dataReceived(bufferDataPacket(4, 0, {4}), now);
        engine.dataReceived(bufferDataPacket(6, 2000, {6}), now);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, ControlType::nak);
        EXPECT_EQ(sent[0].contents, words({5}));
        engine.dataReceived(bufferDataPacket(7, 3000, {7}), now);
        if (arrives) {
            now += 50 * millisecond;
            engine.dataReceived(bufferDataPacket(5, 1000, {5}, true), now);
        }
        while (now < start + 130 * millisecond) {
            now += 2 * millisecond;
            engine.tick(now);
        }
        Bytes all;
        for (const Bytes& b : delivered) all.insert(all.end(), b.begin(), b.end());
        const auto stats = engine.statistics();
        EXPECT_EQ(stats.packetsLost, 1);
        if (arrives) {
            EXPECT_EQ(all, (Bytes{4, 5, 6, 7}));
            EXPECT_EQ(stats.packetsRecovered, 1);
            EXPECT_EQ(stats.packetsDropped, 0);
        } else {
            EXPECT_EQ(all, (Bytes{4, 6, 7}));
            EXPECT_EQ(stats.packetsRecovered, 0);
            EXPECT_EQ(stats.packetsDropped, 1);
        }
        EXPECT_EQ(engine.lossCount(), 0u);
    }
}

TEST_F(SRTReceiveBufferTest, ARetransmittedPacketSetsNeitherTheTimeBaseNorTheDriftWindow) {
    connect(0);
    now += 40 * millisecond;
    receive(0, 0, true);
    EXPECT_FALSE(buffer.baseUs());
    receive(1, 0);
    EXPECT_EQ(buffer.baseUs(), now / 1000);
}

TEST_F(SRTReceiveBufferTest, AJumpOfTenThousandEntersTheFirst8192Losses) {
    connect(0);
    receive(0, 0);
    receive(10'000, 1);
    EXPECT_EQ(buffer.lossCount(), 8192u);
    EXPECT_EQ(buffer.statistics().packetsLost, 8192);
    EXPECT_TRUE(buffer.isLost(1));
    EXPECT_TRUE(buffer.isLost(8192));
    EXPECT_FALSE(buffer.isLost(8193));
    const auto naks = sentOf(ControlType::nak);
    ASSERT_EQ(naks.size(), 1u);
    EXPECT_EQ(naks[0].contents, words({0x80000001, 8192}));
}

TEST_F(SRTReceiveBufferTest, LossesAcrossTheWrapGoOutAsOneRange) {
    connect(2147483645);
    receive(2147483645, 0);
    receive(2, 1);
    const auto naks = sentOf(ControlType::nak);
    ASSERT_EQ(naks.size(), 1u);
    EXPECT_EQ(SRT::lossList(naks[0].contents), (std::vector<SRT::LossRange>{{2147483646, 2147483648 + 1}}));
    EXPECT_EQ(naks[0].contents, words({0x80000000 | 2147483646u, 1}));
}

TEST_F(SRTReceiveBufferTest, PacketsBeforeTheNextToDeliverAreCountedThenDiscarded) {
    connect(10);
    receive(9, 0);
    EXPECT_EQ(buffer.statistics().packetsReceived, 1);
    EXPECT_EQ(buffer.heldCount(), 0u);
    receive(10, 0);
    receive(10, 0);
    EXPECT_EQ(buffer.heldCount(), 1u) << "a duplicate of a held packet is dropped";
}

TEST_F(SRTReceiveBufferTest, AFarJumpNeitherStallsDeliveryNorGrowsTheBuffer) {
    // A sender that skips 100,000 numbers at once: the window holds what waits before the
    // jump, then moves on; nothing stalls and the buffer never holds more than its window.
    connect(0);
    uint32_t stamp = 0;
    for (uint32_t s = 0; s < 50; ++s) receive(s, stamp++);
    size_t largest = 0;
    for (uint32_t s = 100'050; s < 100'050 + 20'000; ++s) {
        receive(s, stamp);
        if (s % 10 == 0) {
            ++stamp;
            now += 1 * millisecond;
            buffer.tick(now);
        }
        largest = std::max(largest, buffer.heldCount());
    }
    runTo(now + 500 * millisecond);
    EXPECT_LE(largest, size_t(SRTReceiveBuffer::capacity));
    EXPECT_LE(buffer.lossCount(), size_t(2 * SRTReceiveBuffer::capacity));
    EXPECT_EQ(buffer.heldCount(), 0u);
    EXPECT_EQ(buffer.nextDeliver(), 100'050u + 20'000) << "delivery reached the newest packet";
    const Bytes all = allDelivered();
    ASSERT_GE(all.size(), 50u + 10'000);
    EXPECT_EQ(all.back(), uint8_t(100'050 + 19'999));
}

TEST_F(SRTReceiveBufferTest, TimestampsContinueAcrossTheirWrapAndALatePacketKeepsItsEpoch) {
    EXPECT_EQ(buffer.unwrapTimestamp(4'294'967'000u), 4'294'967'000);
    EXPECT_EQ(buffer.unwrapTimestamp(100), 4'294'967'396);
    EXPECT_EQ(buffer.unwrapTimestamp(4'294'967'200u), 4'294'967'200) << "a late pre-wrap packet";
    EXPECT_EQ(buffer.unwrapTimestamp(300), 4'294'967'596) << "the late packet left the unwrapping alone";
}

TEST_F(SRTReceiveBufferTest, LossesAreReportedAgainAfterTheRoundTripInterval) {
    struct Case {
        double rtt, var;
        int64_t intervalMs;
    };
    for (const Case c : {Case{100'000, 50'000, 150}, Case{5'000, 3'000, 20}}) {
        SCOPED_TRACE(c.intervalMs);
        SRTReceiveBuffer engine([&](ControlType type, uint32_t specific, Bytes contents) {
            sent.push_back({type, specific, std::move(contents)});
        }, [](Bytes) {});
        engine.setRoundTrip(c.rtt, c.var);
        sent.clear();
        int64_t t = start;
        engine.connected(0, 10'000, t);
        engine.dataReceived(bufferDataPacket(0, 0, {0}), t);
        engine.dataReceived(bufferDataPacket(2, 0, {2}), t);
        const int64_t reported = t;
        std::vector<int64_t> nakTimes;
        while (t < start + 2 * c.intervalMs * millisecond + 30 * millisecond) {
            t += 2 * millisecond;
            const size_t before = sent.size();
            engine.tick(t);
            for (size_t k = before; k < sent.size(); ++k)
                if (sent[k].type == ControlType::nak) nakTimes.push_back(t);
        }
        ASSERT_GE(nakTimes.size(), 2u);
        EXPECT_GE(nakTimes[0] - reported, c.intervalMs * millisecond);
        EXPECT_LT(nakTimes[0] - reported, c.intervalMs * millisecond + 20 * millisecond);
        EXPECT_GE(nakTimes[1] - nakTimes[0], c.intervalMs * millisecond);
    }
}

TEST_F(SRTReceiveBufferTest, AckNumberingHistoryAndRoundTrip) {
    connect(0);
    buffer.setAckNumber(0xFFFFFFFF);
    buffer.sendAck(now);
    EXPECT_EQ(buffer.ackNumber(), 1u);
    EXPECT_EQ(sent.back().typeSpecific, 1u);

    // A sample equal to the estimate leaves it and shrinks the variation by a quarter.
    buffer.setRoundTrip(100'000, 40'000);
    buffer.ackackReceived(1, now + 100 * millisecond);
    EXPECT_DOUBLE_EQ(buffer.rttUs(), 100'000);
    EXPECT_DOUBLE_EQ(buffer.rttVarUs(), 30'000);
    EXPECT_DOUBLE_EQ(*buffer.statistics().roundTripMs, 100);
    buffer.ackackReceived(1, now + 200 * millisecond);
    EXPECT_DOUBLE_EQ(buffer.rttUs(), 100'000) << "an answered ACK is not answered twice";

    for (int k = 0; k < 201; ++k) buffer.sendAck(now);
    EXPECT_EQ(buffer.ackHistorySize(), 101u);
    const uint32_t newest = buffer.ackNumber();
    buffer.ackackReceived(newest - 150, now + 1 * millisecond);
    EXPECT_DOUBLE_EQ(buffer.rttUs(), 100'000) << "the 100 oldest were removed";
}

TEST_F(SRTReceiveBufferTest, ADropRequestWithdrawsItsRangeOnly) {
    connect(80);
    receive(80, 0);
    receive(120, 1);
    ASSERT_TRUE(buffer.isLost(100));
    buffer.dropRequested(words({100, 90}));
    EXPECT_FALSE(buffer.isLost(100));
    EXPECT_TRUE(buffer.isLost(99));
    EXPECT_TRUE(buffer.isLost(101));
    buffer.dropRequested(words({81, 85}));
    EXPECT_FALSE(buffer.isLost(85));
    EXPECT_TRUE(buffer.isLost(86));
    buffer.dropRequested(Bytes{0, 0, 0, 86});
    EXPECT_TRUE(buffer.isLost(86)) << "a short request is ignored";
}

TEST_F(SRTReceiveBufferTest, RandomDatagramsNeverBreakTheEngine) {
    connect(0);
    std::mt19937 random(45);
    for (int k = 0; k < 20'000; ++k) {
        Bytes bytes(random() % 80);
        for (auto& b : bytes) b = uint8_t(random());
        if (bytes.size() >= 4 && k % 3 == 0) bytes[0] &= 0x7F;
        buffer.dataReceived(bytes, now);
        if (k % 7 == 0) buffer.dropRequested(bytes);
        if (k % 50 == 0) {
            now += 2 * millisecond;
            buffer.tick(now);
        }
        ASSERT_LE(buffer.heldCount(), size_t(SRTReceiveBuffer::capacity));
        ASSERT_LE(buffer.lossCount(), size_t(2 * SRTReceiveBuffer::capacity));
    }
}

}  // namespace
}  // namespace velmorant
