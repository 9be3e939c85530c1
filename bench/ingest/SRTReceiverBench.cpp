// The SRT receiver: the receive engine's intake and timed delivery per packet on virtual time,
// and loss recovery through the tests' lossy relay (about 20 ms round trip, latency 120 ms)
// with srt-live-transmit sending about 20 Mbit/s, beside srt-live-transmit receiving the same.
// Counters: the share of packets not recovered, the share of bytes not delivered.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <random>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include <fmt/format.h>

#include "ingest/srt/SRTReceiver.h"
#include "PeerProcess.h"
#include "support/TestSupport.h"
#include "support/UDPRelay.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using SRT::Bytes;

Bytes dataPacket(uint32_t sequence, uint32_t timestampUs) {
    Bytes out(16 + 1316, 0x47);
    const uint32_t words[4] = {sequence & 0x7FFFFFFF, 0xC0000001, timestampUs, 1};
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 4; ++b) out[size_t(k * 4 + b)] = uint8_t(words[k] >> (24 - 8 * b));
    return out;
}

void BM_SRTReceiveBuffer_IntakeAndDelivery(benchmark::State& state) {
    size_t delivered = 0;
    SRTReceiveBuffer buffer([](SRT::ControlType, uint32_t, Bytes) {}, [&](Bytes bytes) { delivered += bytes.size(); });
    int64_t now = 1'000'000'000;
    buffer.connected(0, 120, now);
    uint32_t sequence = 0;
    std::vector<Bytes> packets;
    for (uint32_t k = 0; k < 1024; ++k) packets.push_back(dataPacket(k, 0));
    for (auto _ : state) {
        // One 2 ms tick's worth at 20 Mbit/s (about 4 packets), every 50th lost.
        for (int k = 0; k < 4; ++k, ++sequence) {
            Bytes& p = packets[sequence % packets.size()];
            const uint32_t words[3] = {sequence & 0x7FFFFFFF, 0xC0000001, uint32_t((now - 1'000'000'000) / 1000)};
            for (int w = 0; w < 3; ++w)
                for (int b = 0; b < 4; ++b) p[size_t(w * 4 + b)] = uint8_t(words[w] >> (24 - 8 * b));
            if (sequence % 50 != 7) buffer.dataReceived(p, now);
        }
        now += 2'000'000;
        buffer.tick(now);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 4);
    state.counters["delivered MB"] = double(delivered) / 1e6;
}
BENCHMARK(BM_SRTReceiveBuffer_IntakeAndDelivery);


/// About one second of a 20 Mbit/s stream, in 1,316-byte pieces.
Bytes streamBytes() {
    std::mt19937 random(45);
    Bytes out(1316 * 1900);
    for (size_t k = 0; k < out.size(); ++k) out[k] = (k % 188 == 0) ? 0x47 : uint8_t(random());
    return out;
}

/// Feeds the sender's input at about 20 Mbit/s, then a little padding.
void feed(test::PeerProcess& sender, const Bytes& stream) {
    for (size_t offset = 0; offset < stream.size(); offset += 1316 * 4) {
        test::writeAll(sender.inputFD(), Bytes(stream.begin() + ptrdiff_t(offset),
                                         stream.begin() + ptrdiff_t(std::min(stream.size(), offset + 1316 * 4))));
        std::this_thread::sleep_for(2ms);
    }
    for (int k = 0; k < 50; ++k) {
        test::writeAll(sender.inputFD(), Bytes(1316, 0x47));
        std::this_thread::sleep_for(4ms);
    }
}

/// srt-live-transmit calls the relay at `relayPort` and sends `stream` through it, then stops.
void sendThroughRelay(const std::string& peer, int relayPort, const Bytes& stream, const std::filesystem::path& work) {
    const std::string target = fmt::format("srt://127.0.0.1:{}?mode=caller&latency=120", relayPort);
    test::PeerProcess sender({peer, "-a:no", "-q", "file://con", target}, work / "out", work / "err");
    std::this_thread::sleep_for(400ms);
    feed(sender, stream);
    std::this_thread::sleep_for(500ms);
}

/// Both receivers at 0, 1, 5 and 10 % loss, once each (a run takes seconds of real time).
void lossRates(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{0, 1, 5, 10}})->ArgNames({"loss%"})->Iterations(1)->Unit(benchmark::kMillisecond);
}

void BM_SRTReceiver_LossRecovery(benchmark::State& state) {
    const auto peer = test::PeerProcess::find("srt-live-transmit");
    if (!peer) {
        state.SkipWithError("srt-live-transmit is missing (package srt-tools)");
        return;
    }
    const double loss = double(state.range(0)) / 100;
    const Bytes stream = streamBytes();
    double unrecovered = 0;
    for (auto _ : state) {
        test::TemporaryFolder work;
        const int port = test::freeUDPPort();
        test::UDPRelay relay(port, {loss, 10'000, 45});
        std::mutex mutex;
        size_t received = 0;
        auto receiver = std::make_unique<SRTReceiver>(SRTReceiverMode::listener(port), 120, "", "", 16);
        Connection payload = receiver->connectPayload([&](SRT::ByteView bytes) {
            std::lock_guard guard(mutex);
            received += bytes.size();
        });
        receiver->start();
        std::this_thread::sleep_for(200ms);
        sendThroughRelay(*peer, relay.port(), stream, work.path());
        const auto stats = receiver->statistics();
        unrecovered = stats.packetsReceived > 0
                          ? double(stats.packetsDropped) / double(stats.packetsReceived + stats.packetsDropped)
                          : 1;
        receiver->shutdown();
        std::lock_guard guard(mutex);
        state.counters["delivered MB"] = double(received) / 1e6;
    }
    state.counters["unrecovered %"] = unrecovered * 100;
}
BENCHMARK(BM_SRTReceiver_LossRecovery)->Apply(lossRates);

/// The peer: srt-live-transmit receiving the same stream through the same relay, writing what it
/// delivers to a file. Counter: the share of the stream's bytes it did not deliver.
void BM_SrtLiveTransmitReceiver_LossRecovery(benchmark::State& state) {
    const auto peer = test::PeerProcess::find("srt-live-transmit");
    if (!peer) {
        state.SkipWithError("srt-live-transmit is missing (package srt-tools)");
        return;
    }
    const double loss = double(state.range(0)) / 100;
    const Bytes stream = streamBytes();
    double missing = 0;
    for (auto _ : state) {
        test::TemporaryFolder work;
        const int port = test::freeUDPPort();
        test::UDPRelay relay(port, {loss, 10'000, 45});
        test::PeerProcess receiver({*peer, "-a:no", "-q", fmt::format("srt://:{}?mode=listener&latency=120", port),
                                    "file://con"},
                                   work.path() / "received", work.path() / "receiver.err");
        std::this_thread::sleep_for(200ms);
        sendThroughRelay(*peer, relay.port(), stream, work.path());
        receiver.closeInput();
        receiver.waitForExit(2s);
        const double received = double(test::readFile(work.path() / "received").size());
        // The padding after the stream is delivered too; only the stream's own bytes count.
        missing = std::max(0.0, 1 - std::min(received, double(stream.size())) / double(stream.size()));
        state.counters["delivered MB"] = received / 1e6;
    }
    state.counters["undelivered %"] = missing * 100;
}
BENCHMARK(BM_SrtLiveTransmitReceiver_LossRecovery)->Apply(lossRates);

}  // namespace
}  // namespace velmorant
