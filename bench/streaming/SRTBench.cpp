// The SRT sender's hot path and its loss recovery.
//
// BM_SRTConnection_Send: `send` and the pacing pump at 25 Mbit/s to a socket that only counts,
// on virtual time, with an acknowledgement every 10 ms; reports the process's CPU time per
// second of stream (all threads: the caller's, the connection's queue and its timer).
//
// BM_SRTConnection_LossRecovery: 8 Mbit/s of numbered 188-byte packets for 15 s (override with
// VELMORANT_SRT_BENCH_SECONDS) to srt-live-transmit as listener (latency 120 ms), through a relay
// that drops the given share of datagrams both ways and delays each by 10 ms (about 20 ms of
// round trip). The sender is ours, or srt-live-transmit itself reading the same packets (second
// argument 1). The third argument is the stream: 8000 for 8 Mbit/s in large pieces, 300 for
// about 300 kbit/s handed over one access unit at a time and ending without padding. Reports
// the share of numbered packets that never arrived, the retransmission overhead (retransmitted
// ÷ sent ÷ loss share) and the average payload of a packet sent once, and what the relay saw
// offered: the receiver's full and light acknowledgements and loss reports, the sender's
// acknowledgements of acknowledgements, datagrams and all its bytes over the stream's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fmt/format.h>

#include "PeerProcess.h"
#include "base/HostTime.h"
#include "streaming/SRTConnection.h"
#include "support/ScriptedSRTSockets.h"
#include "support/UDPRelay.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SRT::Bytes;
using Kind = SRTConnectionState::Kind;

constexpr size_t tsPacket = 188;

double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <class F>
bool srtWaitUntil(F&& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void BM_SRTConnection_Send(benchmark::State& state) {
    constexpr int64_t tick = SRTConnection::tickNs;
    constexpr uint32_t receiverSocketID = 0x2ABCDEF0;
    TestHostClock clock;
    auto sockets = std::make_shared<test::ScriptedSockets>();
    SRTConnection connection(*SRTEndpoint::parse("srt://receiver.test:9000?latency=120"), "", 16, 40'960'000, clock,
                             sockets);
    connection.connect();
    if (!srtWaitUntil([&] { return sockets->last() && sockets->last()->sentCount() > 0; }, 5s)) {
        state.SkipWithError("the connection sent no handshake");
        return;
    }
    const auto socket = sockets->last();
    const sockaddr_storage receiver = test::socketAddress("127.0.0.1", 9000);
    const SRT::Handshake induction = *test::handshakeOf(socket->sentBytes()[0]);
    socket->deliver(test::handshakePacket(test::inductionResponse(induction, receiverSocketID), induction.socketID),
                    receiver);
    const SRT::Handshake conclusion = *test::handshakeOf(socket->sentBytes().back());
    socket->deliver(test::handshakePacket(test::conclusionResponse(conclusion, receiverSocketID, 120), induction.socketID),
                    receiver);
    if (connection.state().kind != Kind::connected) {
        state.SkipWithError("the scripted handshake did not connect");
        return;
    }
    socket->keepOnlyHandshakes();

    // 25 Mbit/s is 6,250 bytes per 2 ms tick: 33 transport packets.
    const Bytes piece(33 * tsPacket, 0x47);
    const int ticksPerSecond = int(1'000'000'000 / tick);
    double cpu = 0;
    int64_t seconds = 0;
    int64_t expected = 0;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        for (int i = 0; i < ticksPerSecond; ++i) {
            clock.advance(tick);
            connection.send(piece);
            expected += int64_t((piece.size() + SRTConnection::payloadSize - 1) / SRTConnection::payloadSize);
            if (i % 5 == 4) {
                const uint32_t upTo = (conclusion.initialSequence + uint32_t(connection.statistics().packetsSent)) & 0x7FFFFFFF;
                Bytes ack;
                SRT::appendBE(ack, upTo);
                socket->deliver(test::controlPacket(SRT::ControlType::ack, 0, induction.socketID, ack), receiver);
            }
        }
        srtWaitUntil([&] { return connection.statistics().packetsSent >= expected; }, 10s);
        cpu += processCPUSeconds() - before;
        ++seconds;
    }
    state.counters["cpu_percent_of_a_core"] = 100 * cpu / double(seconds);
    state.counters["packets_sent"] = double(connection.statistics().packetsSent);
    state.SetBytesProcessed(int64_t(state.iterations()) * ticksPerSecond * int64_t(piece.size()));
    connection.shutdown();
}
BENCHMARK(BM_SRTConnection_Send)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// MARK: - Loss recovery through a relay

Bytes numberedPacket(uint32_t number) {
    Bytes packet(tsPacket, 0xFF);
    packet[0] = 0x47;
    packet[1] = 0x01;
    packet[2] = 0x00;
    packet[3] = uint8_t(0x10 | (number & 0x0F));
    packet[4] = uint8_t(number >> 24);
    packet[5] = uint8_t(number >> 16);
    packet[6] = uint8_t(number >> 8);
    packet[7] = uint8_t(number);
    return packet;
}

Bytes nullPacket() {
    Bytes packet(tsPacket, 0xFF);
    packet[0] = 0x47;
    packet[1] = 0x1F;
    packet[2] = 0xFF;
    packet[3] = 0x10;
    return packet;
}

/// Hands `sink` pieces of 28 numbered packets at 8 Mbit/s for `seconds`, then half a second of
/// null packets (so that a loss at the very end is noticed too). The count of numbered packets.
template <class Sink>
uint32_t feed(Sink&& sink, double seconds) {
    constexpr size_t perPiece = 28;
    constexpr double bitrate = 8'000'000;
    const auto interval = std::chrono::nanoseconds(int64_t(perPiece * tsPacket * 8 / bitrate * 1e9));
    const auto pieces = int64_t(seconds * 1e9 / double(interval.count()));
    const auto paddingPieces = int64_t(0.5e9 / double(interval.count()));
    auto next = std::chrono::steady_clock::now();
    uint32_t number = 0;
    for (int64_t p = 0; p < pieces + paddingPieces; ++p) {
        Bytes piece;
        piece.reserve(perPiece * tsPacket);
        for (size_t k = 0; k < perPiece; ++k) {
            const Bytes packet = p < pieces ? numberedPacket(number++) : nullPacket();
            piece.insert(piece.end(), packet.begin(), packet.end());
        }
        sink(std::move(piece));
        next += interval;
        std::this_thread::sleep_until(next);
    }
    return number;
}

/// A low-rate stream as the muxer hands it over: one piece per access unit, pictures at 30 per
/// second (a keyframe of 24 packets each second, 3 to 8 packets between) and sound between
/// them (one packet), about 300 kbit/s. Ends on its last access unit with nothing after it, so
/// a loss among the last packets is recovered only if the sender notices it on its own.
template <class Sink>
uint32_t feedAccessUnits(Sink&& sink, double seconds) {
    const auto interval = std::chrono::nanoseconds(1'000'000'000 / 30);
    const auto pictures = int64_t(seconds * 30);
    auto next = std::chrono::steady_clock::now();
    uint32_t number = 0;
    auto piece = [&](size_t packets) {
        Bytes bytes;
        for (size_t k = 0; k < packets; ++k) {
            const Bytes packet = numberedPacket(number++);
            bytes.insert(bytes.end(), packet.begin(), packet.end());
        }
        sink(std::move(bytes));
    };
    for (int64_t p = 0; p < pictures; ++p) {
        piece(p % 30 == 0 ? 24 : 3 + size_t(p * 7 % 6));
        if (p % 3 != 2) piece(1);
        next += interval;
        std::this_thread::sleep_until(next);
    }
    return number;
}

/// How many of the numbered packets 0 … count − 1 are in the file.
uint32_t receivedNumbers(const fs::path& file, uint32_t count) {
    const Bytes bytes = test::readFile(file);
    std::vector<bool> seen(count, false);
    uint32_t unique = 0;
    for (size_t at = 0; at + tsPacket <= bytes.size(); at += tsPacket) {
        if (bytes[at] != 0x47 || bytes[at + 1] != 0x01) continue;
        const uint32_t number = (uint32_t(bytes[at + 4]) << 24) | (uint32_t(bytes[at + 5]) << 16) |
                                (uint32_t(bytes[at + 6]) << 8) | uint32_t(bytes[at + 7]);
        if (number < count && !seen[number]) {
            seen[number] = true;
            ++unique;
        }
    }
    return unique;
}

/// The send totals of the last line of srt-live-transmit's JSON statistics: packets sent once
/// (its "packets" counts retransmissions too) and packets retransmitted.
std::pair<int64_t, int64_t> peerSendTotals(const fs::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line)) {
        if (line.find("\"send\"") != std::string::npos) last = line;
    }
    const auto number = [&](const std::string& key) -> int64_t {
        const size_t send = last.find("\"send\":{");
        if (send == std::string::npos) return 0;
        const size_t at = last.find("\"" + key + "\":", send);
        return at == std::string::npos ? 0 : std::atoll(last.c_str() + at + key.size() + 3);
    };
    return {number("packetsUnique"), number("packetsRetransmitted")};
}

void writeAll(int fd, const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN) return;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
}

void BM_SRTConnection_LossRecovery(benchmark::State& state) {
    const double loss = double(state.range(0)) / 100;
    const bool peerSends = state.range(1) == 1;
    const bool accessUnits = state.range(2) == 300;
    const auto feedStream = [&](auto&& sink, double seconds) {
        return accessUnits ? feedAccessUnits(sink, seconds) : feed(sink, seconds);
    };
    const auto program = test::PeerProcess::find("srt-live-transmit");
    if (!program) {
        state.SkipWithError("srt-live-transmit is missing (package srt-tools)");
        return;
    }
    const char* secondsText = std::getenv("VELMORANT_SRT_BENCH_SECONDS");
    const double seconds = secondsText ? std::atof(secondsText) : 15.0;
    const fs::path folder = fs::temp_directory_path() / fmt::format("velmorant-srt-bench-{}", ::getpid());
    fs::create_directories(folder);

    double unrecovered = 0, overhead = 0, sent = 0, retransmitted = 0, numbered = 0;
    test::UDPRelay::Tally fromSender, fromReceiver;
    for (auto _ : state) {
        const int port = test::freeUDPPort();
        const fs::path received = folder / "received.ts";
        test::PeerProcess receiver({*program, "-a:no", "-q", fmt::format("srt://127.0.0.1:{}?mode=listener&latency=120", port),
                                    "file://con"},
                                   received, folder / "receiver.err");
        test::UDPRelay relay(port, {loss, 10'000, 20'260'101});
        const std::string target = fmt::format("srt://127.0.0.1:{}?latency=120", relay.port());
        uint32_t count = 0;
        std::this_thread::sleep_for(200ms);
        if (peerSends) {
            const fs::path stats = folder / "sender-stats.json";
            test::PeerProcess sender({*program, "-a:no", "-q", "-chunk:1316", "-s:200", "-pf:json", "-f",
                                      "-statsout:" + stats.string(), "file://con", target + "&mode=caller"},
                                     folder / "sender.out", folder / "sender.err");
            std::this_thread::sleep_for(300ms);
            count = feedStream([&](const Bytes& piece) { writeAll(sender.inputFD(), piece); }, seconds);
            std::this_thread::sleep_for(1500ms);
            sender.closeInput();
            sender.waitForExit(3s);
            const auto [packets, resent] = peerSendTotals(stats);
            sent = double(packets);
            retransmitted = double(resent);
        } else {
            SRTConnection connection(*SRTEndpoint::parse(target), "", 16, 16'000'000);
            connection.connect();
            if (!srtWaitUntil([&] { return connection.state().kind == Kind::connected; }, 5s)) {
                state.SkipWithError(("our sender did not connect: " + connection.state().description()).c_str());
                return;
            }
            count = feedStream([&](Bytes piece) { connection.send(std::move(piece)); }, seconds);
            std::this_thread::sleep_for(1500ms);
            const SRTStatistics stats = connection.statistics();
            connection.close();
            connection.shutdown();
            sent = double(stats.packetsSent);
            retransmitted = double(stats.packetsRetransmitted);
        }
        receiver.waitForExit(2s);
        fromSender = relay.fromNear();
        fromReceiver = relay.fromFar();
        const uint32_t arrived = receivedNumbers(received, count);
        unrecovered = count ? 100.0 * double(count - arrived) / double(count) : 0;
        overhead = loss > 0 && sent > 0 ? retransmitted / sent / loss : 0;
        numbered = double(count);
    }
    fs::remove_all(folder);
    state.counters["unrecovered_percent"] = unrecovered;
    state.counters["retransmit_overhead"] = overhead;
    state.counters["packets_sent"] = sent;
    state.counters["packets_retransmitted"] = retransmitted;
    state.counters["payload_bytes"] = sent > 0 ? numbered * double(tsPacket) / sent : 0;
    // The control traffic both ways, as the relay saw it offered.
    state.counters["full_acks"] = double(fromReceiver.fullAcks);
    state.counters["light_acks"] = double(fromReceiver.lightAcks);
    state.counters["naks"] = double(fromReceiver.control[3]);
    state.counters["ackacks"] = double(fromSender.control[6]);
    state.counters["sender_datagrams"] = double(fromSender.datagrams);
    // All the sender's bytes (headers, retransmissions, control) over the stream's own.
    state.counters["sender_bytes_overhead_percent"] =
        numbered > 0 ? 100 * (double(fromSender.bytes) / (numbered * double(tsPacket)) - 1) : 0;
}
BENCHMARK(BM_SRTConnection_LossRecovery)
    ->ArgNames({"loss_percent", "libsrt_sender", "kbps"})
    ->ArgsProduct({{0, 1, 5, 10}, {0, 1}, {8000}})
    ->ArgsProduct({{0, 5}, {0, 1}, {300}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace velmorant
