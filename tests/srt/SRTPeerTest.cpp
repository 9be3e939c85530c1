// The SRT core against a real peer: srt-live-transmit, started on 127.0.0.1. A small driver
// made of the packet readers and writers, the listener's answers and the payload cipher plays
// the other end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include "ingest/srt/SRTListenerHandshake.h"
#include "PeerProcess.h"
#include "support/TestSupport.h"
#include "support/UDPRelay.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using SRT::Bytes;
using SRT::ByteView;
using SRT::ControlType;
using SRT::Handshake;
using Clock = std::chrono::steady_clock;

// Must equal the -chunk value in callerArguments, because the listener test builds its input from
// whole chunks of this size.
constexpr size_t payloadSize = 1316;

std::optional<std::string> peerProgram() { return test::PeerProcess::find("srt-live-transmit"); }

// A macro, because FAIL and GTEST_SKIP return from the function they stand in; inside a helper
// they would end only the helper and the test would run on. With CI set, a missing program fails
// the test instead of skipping it.
#define REQUIRE_PEER(program)                                                                          \
    if (!(program)) {                                                                                  \
        if (std::getenv("CI")) FAIL() << "srt-live-transmit is missing (package srt-tools)";          \
        GTEST_SKIP() << "srt-live-transmit is missing (package srt-tools); scripts/setup installs it"; \
    }

// The standard fixes the output of mt19937, so the same seed gives the same bytes on every run and
// a failure can be repeated.
Bytes randomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out(count);
    for (uint8_t& b : out) b = uint8_t(random());
    return out;
}

// An IPv4-mapped IPv6 address, because Endpoint::send passes the length of a sockaddr_in6 and so
// expects that family.
sockaddr_storage loopback(int port) {
    sockaddr_storage storage{};
    auto& address = reinterpret_cast<sockaddr_in6&>(storage);
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(uint16_t(port));
    inet_pton(AF_INET6, "::ffff:127.0.0.1", &address.sin6_addr);
    return storage;
}


/// One end of the test: a socket with the time base of its connection attempt.
struct Endpoint {
    SRTSocket socket;
    Clock::time_point start = Clock::now();

    // Port 0 lets the system pick a free port, which port() then reports. When binding fails the
    // socket stays as default-constructed and nothing is thrown, which is why the first listener
    // test checks port() before it goes on.
    Endpoint() {
        auto bound = SRTListenerHandshake::bind(0);
        if (auto* s = std::get_if<SRTSocket>(&bound)) socket = std::move(*s);
    }
    int port() const { return socket.localPort(); }
    // Microseconds in 32 bits wrap after about 71 minutes; the runs here are limited to seconds.
    uint32_t timestamp() const {
        return uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    }
    // The result isn't examined: to the protocol a datagram that couldn't be sent looks like one
    // lost on the way, and handshakes and data are repeated anyway.
    void send(const Bytes& packet, const sockaddr_storage& to) const {
        ::sendto(socket.fd(), packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                 sizeof(sockaddr_in6));
    }
    void sendControl(ControlType type, uint32_t typeSpecific, uint32_t destination, Bytes contents,
                     const sockaddr_storage& to) const {
        send(SRT::ControlHeader{uint16_t(type), typeSpecific, timestamp(), destination, std::move(contents)}.encoded(), to);
    }
    /// The next datagram within `timeout`, with its source.
    std::optional<std::pair<Bytes, sockaddr_storage>> receive(std::chrono::milliseconds timeout) const {
        // Zero means that the time is up and a negative value an error. Both come back as no
        // datagram, and the callers simply go round their loops again.
        pollfd p{socket.fd(), POLLIN, 0};
        if (::poll(&p, 1, int(timeout.count())) <= 0) return std::nullopt;
        // Larger than the biggest data packet sent here, 16 header bytes and 1316 of payload;
        // recvfrom would cut a longer datagram to the buffer.
        Bytes buffer(2048);
        sockaddr_storage from{};
        socklen_t length = sizeof(from);
        const ssize_t n = ::recvfrom(socket.fd(), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) return std::nullopt;
        buffer.resize(size_t(n));
        return std::make_pair(std::move(buffer), from);
    }
};

Bytes dataPacket(uint32_t sequence, uint32_t messageNumber, bool encrypted, bool resent, uint32_t timestamp,
                 uint32_t destination, ByteView payload) {
    Bytes packet;
    // The cleared top bit marks a data packet, as opposed to a control packet.
    SRT::appendBE(packet, sequence & 0x7FFFFFFF);
    // The two top bits say that the message is whole in this one packet, 0x08000000 that the
    // payload is encrypted with the even key. The number is OR-ed in without a mask, so it must
    // stay below 0x04000000 or it would set the flags. Message 1, encrypted and sent for the first
    // time, gives 0xC8000001.
    SRT::appendBE(packet, 0xC0000000u | (encrypted ? 0x08000000u : 0) | (resent ? 0x04000000u : 0) | messageNumber);
    SRT::appendBE(packet, timestamp);
    SRT::appendBE(packet, destination);
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

// ---------------------------------------------------------------------------------------------
// The driver as listener: answers srt-live-transmit's handshakes and collects what it sends.

struct ListenerRun {
    // Set once, by the conclusion that the listener accepts. Before that no data packet is taken
    // and no report is sent.
    std::optional<SRTListenerHandshake::Accepted> accepted;
    std::vector<std::pair<uint32_t, std::string>> refusals;  // rejection type, why
    Bytes received;
    // An encrypted packet came without a cipher to open it, or the cipher failed on it.
    bool cipherFailed = false;
    int64_t highest = -1;   // the furthest packet seen
    // Counts every request, so a packet that is still missing at the next report is counted again.
    int64_t reported = 0;   // packets asked for again
    size_t written = 0;     // bytes handed to the peer
};

/// The listener's run. `peerReported` tells when the peer's log shows what the run waits for:
/// its side connected (it drops input read before that), or after a refusal, the rejection.
ListenerRun listen(Endpoint& end, const SRTListenerHandshake& listener, test::PeerProcess& peer, const Bytes& input,
                   const std::function<bool()>& peerReported, Clock::duration limit) {
    ListenerRun run;
    // Meaningful only once run.accepted is set; each use is behind that check.
    sockaddr_storage peerAddress{};
    size_t written = 0;
    const Bytes filler(payloadSize, 0);
    std::map<int64_t, Bytes> payloads;  // by distance from the initial sequence
    int64_t highest = -1;
    // The number of packets already moved to run.received, and so the index of the next one
    // expected. Everything waiting in payloads has this index or a higher one.
    int64_t delivered = 0;
    uint32_t ackNumber = 0;
    auto lastReport = Clock::now();
    bool ready = false;
    const auto deadline = Clock::now() + limit;
    // Each turn feeds the peer, reports if it is time, and then handles at most one datagram,
    // waiting no more than 5 ms so that the other two jobs aren't held up. Empty input would end
    // the loop before the first handshake.
    while (Clock::now() < deadline && run.received.size() < input.size()) {
        // Stays true once reached, so the peer's log isn't read again for it on later turns.
        ready = ready || (run.accepted && peerReported());
        // A refusal doesn't end the run until the peer has logged it. If the refusal was lost, the
        // caller's repeated request is still answered, and run.refusals gains another entry.
        if (!run.refusals.empty() && peerReported()) break;
        if (ready && written < input.size()) {
            // The pipe may take only part of the data, or none. Only what it took is counted, and
            // the next turn goes on from there.
            const ssize_t n = ::write(peer.inputFD(), input.data() + written, input.size() - written);
            if (n > 0) written += size_t(n);
        } else if (ready) {
            // srt-live-transmit reads its input through a buffer that its readiness check doesn't
            // see, and a loss among the last packets shows only as a gap before later ones: keep
            // feeding filler chunks until everything has arrived.
            if (::write(peer.inputFD(), filler.data(), filler.size()) > 0) written += filler.size();
        }
        if (run.accepted && Clock::now() - lastReport > 20ms) {
            // Periodic loss report of every gap below the highest packet seen, and an ACK.
            lastReport = Clock::now();
            const uint32_t initial = run.accepted->initialSequence;
            std::vector<SRT::LossRun> missing;
            // Looks only below the highest packet, since a loss after it can't be told from a
            // packet not yet sent. With delivered 3, highest 7 and packets 5 and 7 waiting,
            // indexes 3, 4 and 6 are missing and form the runs 3 to 4 and 6 alone.
            for (int64_t index = delivered; index < highest; ++index) {
                if (payloads.count(index)) continue;
                const uint32_t sequence = uint32_t(initial + index) & 0x7FFFFFFF;
                // Uses the distance rather than last + 1, so that a run continues from 0x7FFFFFFF
                // to 0.
                if (!missing.empty() && int64_t(SRT::sequenceDistance(missing.back().last, sequence)) == 1) {
                    missing.back().last = sequence;
                } else {
                    missing.push_back({sequence, sequence});
                }
            }
            // Both ends of a run belong to it, hence the + 1.
            for (const SRT::LossRun& r : missing) run.reported += SRT::sequenceDistance(r.first, r.last) + 1;
            if (!missing.empty()) {
                end.sendControl(ControlType::nak, 0, run.accepted->peerSocketID, SRT::encodeLossList(missing), peerAddress);
            }
            Bytes ack;
            // The first word is the next sequence number expected, which confirms all those before
            // it. The others are constants and don't follow the traffic.
            for (uint32_t word : {uint32_t(initial + delivered) & 0x7FFFFFFF, 10000u, 5000u, 8000u, 1000u, 10000u, 1000000u}) {
                SRT::appendBE(ack, word);
            }
            // The numbers start at 1 and rise with each ACK. The peer's confirmations of them are
            // control packets other than handshakes and are skipped below.
            end.sendControl(ControlType::ack, ++ackNumber, run.accepted->peerSocketID, ack, peerAddress);
        }
        const auto datagram = end.receive(5ms);
        if (!datagram) {
            continue;
        }
        const auto& [bytes, from] = *datagram;
        if (const auto header = SRT::control(bytes)) {
            if (SRT::controlType(header->type) != ControlType::handshake) continue;
            const auto handshake = Handshake::parse(header->contents);
            if (!handshake) continue;
            if (run.accepted) {  // a repeated conclusion gets the same reply again
                // The stored reply is sent again instead of asking the listener for a new answer,
                // so that the caller gets the same socket ID and keys if the first reply was lost.
                // Other addresses and late inductions get nothing.
                if (SRTListenerHandshake::sameAddress(from, peerAddress) && handshake->type == SRT::HandshakeType::conclusion) {
                    end.sendControl(ControlType::handshake, 0, handshake->socketID, run.accepted->reply.encoded(), from);
                }
                continue;
            }
            // A plain Reply leaves run.accepted empty, so the caller's next handshake comes here
            // again; Refuse and Accepted are also recorded in the run.
            const auto answer = listener.answer(*handshake, from);
            if (const auto* reply = std::get_if<SRTListenerHandshake::Reply>(&answer)) {
                end.sendControl(ControlType::handshake, 0, handshake->socketID, reply->handshake.encoded(), from);
            } else if (const auto* refuse = std::get_if<SRTListenerHandshake::Refuse>(&answer)) {
                end.sendControl(ControlType::handshake, 0, handshake->socketID, refuse->handshake.encoded(), from);
                run.refusals.emplace_back(refuse->handshake.type, refuse->why);
            } else if (const auto* accepted = std::get_if<SRTListenerHandshake::Accepted>(&answer)) {
                end.sendControl(ControlType::handshake, 0, handshake->socketID, accepted->reply.encoded(), from);
                run.accepted = *accepted;
                peerAddress = from;
            }
            continue;
        }
        // A data packet of the accepted caller.
        const auto w0 = SRT::beUInt32(bytes, 0);
        const auto w1 = SRT::beUInt32(bytes, 4);
        // Two readable words prove only 8 bytes. The size check ensures that the payload, which
        // starts at byte 16, can be copied; a packet of exactly 16 bytes has an empty one.
        if (!run.accepted || !w0 || !w1 || bytes.size() < 16 || !SRTListenerHandshake::sameAddress(from, peerAddress)) {
            continue;
        }
        const uint32_t sequence = *w0 & 0x7FFFFFFF;
        const int64_t index = SRT::sequenceDistance(run.accepted->initialSequence, sequence);
        // Resent packets can arrive twice, because a report may go out while the answer to the one
        // before is on its way. An index below delivered is already in run.received, or lies
        // before the initial sequence.
        if (index < delivered || payloads.count(index)) continue;
        Bytes payload(bytes.begin() + 16, bytes.end());
        // Bits 27 and 28 name the key, and zero means a clear payload. Decryption works in place
        // and depends on the sequence number. A packet that can't be opened isn't stored, so its
        // index stays a gap.
        if (((*w1 >> 27) & 3) && (!run.accepted->crypto || !run.accepted->crypto->crypt(payload, sequence))) {
            run.cipherFailed = true;
            continue;
        }
        payloads[index] = std::move(payload);
        highest = std::max(highest, index);
        // Moves on everything that is now in order. If delivered is 3 and packets 4 and 5 are
        // waiting, the arrival of 3 appends all three and delivered becomes 6.
        while (!payloads.empty() && payloads.begin()->first == delivered) {
            run.received.insert(run.received.end(), payloads.begin()->second.begin(), payloads.begin()->second.end());
            payloads.erase(payloads.begin());
            ++delivered;
        }
    }
    if (run.accepted) {
        // Sent twice because nothing confirms a shutdown and either datagram may be lost.
        for (int i = 0; i < 2; ++i) end.sendControl(ControlType::shutdown, 0, run.accepted->peerSocketID, {}, peerAddress);
    }
    // Cuts off filler that arrived behind the input. The minimum keeps a short run short, where a
    // plain resize would pad it with zeros and hide the loss.
    run.received.resize(std::min(run.received.size(), input.size()));
    run.highest = highest;
    run.written = written;
    return run;
}

/// What srt-live-transmit wrote to its standard error.
std::string peerLog(const test::TemporaryFolder& folder) {
    const Bytes log = test::readFile(folder.path() / "err");
    return std::string(log.begin(), log.end());
}

std::vector<std::string> callerArguments(const std::string& program, int port, const std::string& passphrase,
                                         int keyLength, const std::string& streamID) {
    // The 200 ms is above the 120 ms that the test's listener offers, so the agreed value shows
    // which side won.
    std::string uri = "srt://127.0.0.1:" + std::to_string(port) + "?latency=200";
    if (!passphrase.empty()) uri += "&passphrase=" + passphrase + "&pbkeylen=" + std::to_string(keyLength);
    if (!streamID.empty()) uri += "&streamid=" + streamID;
    return {program, "-a:no", "-t:15", "-chunk:1316", "-loglevel:note", "file://con", uri};
}

struct CallerCase {
    const char* name;
    int keyLength;  // 0: no passphrase
};

TEST(SRTPeer, ListenerReceivesAFileFromSrtLiveTransmit) {
    const auto program = peerProgram();
    REQUIRE_PEER(program);
    test::TemporaryFolder folder;
    // srt-live-transmit sends whole chunks of its standard input only.
    const Bytes input = randomBytes(300 * payloadSize, 7);
    for (const CallerCase c : {CallerCase{"AES-128", 16}, CallerCase{"AES-256", 32}, CallerCase{"clear", 0}}) {
        SCOPED_TRACE(c.name);
        Endpoint end;
        ASSERT_GT(end.port(), 0);
        SRTListenerHandshake listener;
        listener.socketID = 0x3A3A0001;
        listener.passphrase = c.keyLength ? "vazaro interop phrase" : "";
        listener.keyLength = c.keyLength;
        listener.streamID = "studio/cam-1";
        listener.latencyMs = 120;
        test::PeerProcess peer(callerArguments(*program, end.port(), listener.passphrase, c.keyLength, "studio/cam-1"),
                               folder.path() / "out", folder.path() / "err");
        ASSERT_TRUE(peer.started());

        const auto connected = [&] { return peerLog(folder).find("SRT target connected") != std::string::npos; };
        const ListenerRun run = listen(end, listener, peer, input, connected, 10s);
        ASSERT_TRUE(run.accepted) << peerLog(folder);
        EXPECT_TRUE(run.refusals.empty());
        EXPECT_FALSE(run.cipherFailed);
        // The clear case must end up without a cipher, not merely with an unused one.
        EXPECT_EQ(bool(run.accepted->crypto), c.keyLength != 0);
        if (run.accepted->crypto) {
            EXPECT_EQ(run.accepted->crypto->keyLength(), c.keyLength);
        }
        // The larger of the caller's 200 and the listener's 120.
        EXPECT_EQ(run.accepted->latencyMs, 200);
        EXPECT_EQ(run.received.size(), input.size()) << "highest " << run.highest << ", asked again " << run.reported
                                                     << ", written " << run.written << "; " << peerLog(folder);
        EXPECT_TRUE(run.received == input);
    }
}

TEST(SRTPeer, ListenerRefusalsReachSrtLiveTransmit) {
    const auto program = peerProgram();
    REQUIRE_PEER(program);
    test::TemporaryFolder folder;
    struct Case {
        const char* name;
        std::string callerPassphrase;
        std::string callerStreamID;
        uint32_t type;
        std::string why;
        std::string peerReport;  // how srt-live-transmit names the reason
    };
    // Each case departs from the listener's settings in one point only, so that the reason given
    // can't come from another check. The empty passphrase makes callerArguments leave out the key
    // length as well.
    const Case cases[] = {
        {"wrong passphrase", "not the listener phrase", "studio/cam-1", 1010, "The passphrase doesn't match the caller's.",
         "Incorrect passphrase"},
        {"no passphrase", "", "studio/cam-1", 1011, "it is unencrypted and a passphrase is set here",
         "Password required or unexpected"},
        {"other stream ID", "vazaro interop phrase", "studio/cam-2", 2403, "another stream ID",
         "Application-defined rejection reason"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Endpoint end;
        SRTListenerHandshake listener;
        listener.socketID = 0x3A3A0002;
        listener.passphrase = "vazaro interop phrase";
        listener.keyLength = 16;
        listener.streamID = "studio/cam-1";
        test::PeerProcess peer(callerArguments(*program, end.port(), c.callerPassphrase, 16, c.callerStreamID),
                               folder.path() / "out", folder.path() / "err");
        ASSERT_TRUE(peer.started());
        const auto rejected = [&] { return peerLog(folder).find("REJECT") != std::string::npos; };
        // The chunk is never written, since nothing is accepted, but the input must not be empty:
        // listen runs only while less has arrived than was given.
        const ListenerRun run = listen(end, listener, peer, randomBytes(payloadSize, 1), rejected, 5s);
        EXPECT_FALSE(run.accepted);
        ASSERT_FALSE(run.refusals.empty());
        // The peer may ask more than once before its log shows the rejection, so the number of
        // entries isn't fixed and the first one is checked.
        EXPECT_EQ(run.refusals.front().first, c.type);
        EXPECT_EQ(run.refusals.front().second, c.why);
        const std::string report = peerLog(folder);
        EXPECT_NE(report.find("REJECT"), std::string::npos) << report;
        EXPECT_NE(report.find(c.peerReport), std::string::npos) << report;
    }
}

// ---------------------------------------------------------------------------------------------
// The driver as caller: calls srt-live-transmit listening and sends it encrypted packets.

struct CallerRun {
    bool connected = false;
    // Empty together with connected being false means that no usable answer came before the
    // deadline.
    std::optional<std::string> refusal;
    int64_t acknowledged = 0;  // packets the peer confirmed
    int resent = 0;
};

CallerRun call(Endpoint& end, int port, const std::shared_ptr<SRTCrypto>& crypto, const std::vector<Bytes>& payloads,
               const std::function<bool()>& delivered, Clock::duration limit) {
    // The run has two phases under one deadline: a handshake that is repeated until it is
    // answered, then the data, which goes out until `delivered` says that the peer has everything.
    CallerRun run;
    const sockaddr_storage to = loopback(port);
    const uint32_t socketID = 0x5A5A0003;
    // Start just below the top of the sequence space so that the numbers wrap on the way.
    const uint32_t initial = 0x7FFFFFFF - 100;
    Handshake request;
    request.version = 4;
    request.extensionField = SRT::ExtensionFlag::callerInduction;
    request.initialSequence = initial;
    request.type = SRT::HandshakeType::induction;
    request.socketID = socketID;
    request.peerIP = SRT::wordSwapped(Bytes{127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    const auto deadline = Clock::now() + limit;
    uint32_t peerSocketID = 0;
    // The clock's epoch lies far enough back that the first request goes out at once.
    auto lastSent = Clock::time_point();
    // Handshake: repeat the current request until the matching reply arrives.
    while (!run.connected && !run.refusal && Clock::now() < deadline) {
        if (Clock::now() - lastSent > 100ms) {
            // Destination 0, because the peer's socket ID is known only from its reply to the
            // conclusion.
            end.sendControl(ControlType::handshake, 0, 0, request.encoded(), to);
            lastSent = Clock::now();
        }
        const auto datagram = end.receive(10ms);
        if (!datagram) continue;
        const auto header = SRT::control(datagram->first);
        if (!header || SRT::controlType(header->type) != ControlType::handshake) continue;
        const auto reply = Handshake::parse(header->contents);
        if (!reply) continue;
        if (request.type == SRT::HandshakeType::induction && reply->type == SRT::HandshakeType::induction &&
            reply->version > 4 && reply->extensionField == SRT::ExtensionFlag::listenerInduction) {
            // The same request is turned into the conclusion, so the socket ID, initial sequence
            // and address stay as announced. The listener's cookie has to come back with it.
            request.version = 5;
            request.type = SRT::HandshakeType::conclusion;
            request.cookie = reply->cookie;
            // The key length in units of 8 bytes: 16 gives 2 and 32 gives 4.
            request.encryption = crypto ? uint16_t(crypto->keyLength() / 8) : 0;
            // The flags announce the blocks added below, so the key material flag and its block
            // depend on the same condition.
            request.extensionField = SRT::ExtensionFlag::handshake | (crypto ? SRT::ExtensionFlag::keyMaterial : 0);
            request.extensions = {{SRT::ExtensionType::handshakeRequest, SRT::handshakeOptions(120)}};
            if (crypto) request.extensions.push_back({SRT::ExtensionType::keyMaterialRequest, crypto->keyMaterial()});
            // Makes the conclusion go out on the next turn instead of after the rest of the 100
            // ms. A late copy of the induction reply then matches no branch and is ignored.
            lastSent = Clock::time_point();
        } else if (request.type == SRT::HandshakeType::conclusion && SRT::isRejection(reply->type)) {
            run.refusal = SRT::rejectionDescription(reply->type);
        } else if (request.type == SRT::HandshakeType::conclusion && reply->type == SRT::HandshakeType::conclusion) {
            const auto keyState = reply->extension(SRT::ExtensionType::keyMaterialResponse);
            if (crypto && keyState && keyState->size() == 4) {
                // A key-material state instead of our key material: 4 means another passphrase.
                run.refusal = SRT::beUInt32(*keyState, 0) == 4u ? SRT::rejectionDescription(1010)
                                                                 : SRT::rejectionDescription(1011);
            } else {
                run.connected = true;
                peerSocketID = reply->socketID;
            }
        }
    }
    if (!run.connected) return run;

    // Data: every packet is kept as sent so that a loss report can be answered.
    std::vector<Bytes> sent;
    // Handles at most one datagram. It relies on sent[i] holding the packet with sequence number
    // initial + i, which the sending loop keeps true by adding packets in order.
    auto handleControl = [&](std::chrono::milliseconds wait) {
        const auto datagram = end.receive(wait);
        if (!datagram) return;
        const auto header = SRT::control(datagram->first);
        if (!header) return;
        const auto type = SRT::controlType(header->type);
        if (type == ControlType::ack) {
            // The ACK names the next number expected, so its distance from the start is the count
            // confirmed. The start is 100 below the top, so a next number of 7 means 100 + 1 + 7 =
            // 108 packets. The maximum keeps a late, older ACK from lowering it.
            if (const auto next = SRT::beUInt32(header->contents, 0)) {
                run.acknowledged = std::max(run.acknowledged, SRT::sequenceDistance(initial, *next & 0x7FFFFFFF));
            }
            if (header->typeSpecific != 0) end.sendControl(ControlType::ackAck, header->typeSpecific, peerSocketID, {}, to);
        } else if (type == ControlType::nak) {
            for (const SRT::LossRange& range : SRT::lossList(header->contents)) {
                // A range across the wrap runs on past 31 bits, so the loop counts in 64 bits and
                // masks each number only when looking it up.
                for (int64_t number = range.first; number <= range.last; ++number) {
                    const int64_t index = SRT::sequenceDistance(initial, uint32_t(number & 0x7FFFFFFF));
                    // A number outside what has been sent so far would index past the vector.
                    if (index < 0 || index >= int64_t(sent.size())) continue;
                    // A copy, so that the stored packet stays as first sent. The payload is
                    // already encrypted for this sequence number and must not go through the
                    // cipher again.
                    Bytes again = sent[size_t(index)];
                    again[4] |= 0x04;  // the retransmission flag
                    end.send(again, to);
                    ++run.resent;
                }
            }
        }
    };
    for (size_t i = 0; i < payloads.size(); ++i) {
        // Index 100 gets 0x7FFFFFFF and index 101 gets 0, so the wrap falls within the 308 packets
        // of the test.
        const uint32_t sequence = uint32_t(initial + i) & 0x7FFFFFFF;
        // The cipher works in place, and the test uses the same payloads again for the next key
        // length.
        Bytes payload = payloads[i];
        if (crypto && !crypto->crypt(payload, sequence)) return run;
        sent.push_back(dataPacket(sequence, uint32_t(i + 1), bool(crypto), false, end.timestamp(), peerSocketID, payload));
        end.send(sent.back(), to);
        // A short pause after every 16 packets spreads the burst and lets ACKs and loss reports be
        // answered while sending.
        if (i % 16 == 15) handleControl(1ms);
    }
    while (Clock::now() < deadline && !delivered()) handleControl(10ms);
    for (int i = 0; i < 2; ++i) end.sendControl(ControlType::shutdown, 0, peerSocketID, {}, to);
    return run;
}

std::vector<std::string> listenerArguments(const std::string& program, int port, const std::string& passphrase, int keyLength) {
    // Here the peer is the receiver, so the SRT address is the source and its standard output the
    // target, the reverse of callerArguments.
    std::string uri = "srt://127.0.0.1:" + std::to_string(port) + "?mode=listener&latency=120";
    if (!passphrase.empty()) uri += "&passphrase=" + passphrase + "&pbkeylen=" + std::to_string(keyLength);
    return {program, "-a:no", "-t:15", "-loglevel:note", uri, "file://con"};
}

TEST(SRTPeer, CallerSendsEncryptedPacketsToSrtLiveTransmit) {
    const auto program = peerProgram();
    REQUIRE_PEER(program);
    test::TemporaryFolder folder;
    std::vector<Bytes> packets;
    Bytes expected;
    for (uint32_t i = 0; i < 300; ++i) {
        // Every packet has its own seed, so a swapped or repeated packet changes the received
        // bytes.
        packets.push_back(randomBytes(payloadSize, 100 + i));
        expected.insert(expected.end(), packets.back().begin(), packets.back().end());
    }
    // srt-live-transmit writes its standard output in 4 KiB blocks: more packets push the
    // last block of the real ones out while it still runs, and a lost real packet shows as a gap.
    for (uint32_t i = 0; i < 8; ++i) packets.push_back(Bytes(payloadSize, 0));
    for (const CallerCase c : {CallerCase{"AES-128", 16}, CallerCase{"AES-256", 32}}) {
        SCOPED_TRACE(c.name);
        // The peer does the listening, so its port has to be chosen before it starts.
        const int port = test::freeUDPPort();
        const std::string passphrase = "vazaro interop phrase";
        // A file for each case, so that the size checked below can't come from the case before.
        const auto output = folder.path() / (std::string("received-") + c.name);
        test::PeerProcess peer(listenerArguments(*program, port, passphrase, c.keyLength), output, folder.path() / "err");
        ASSERT_TRUE(peer.started());
        Endpoint end;
        const auto crypto = std::make_shared<SRTCrypto>(passphrase, c.keyLength);
        // Waits for the real packets only; the zero packets behind them may still sit in the
        // peer's buffer.
        const auto delivered = [&] { return std::filesystem::file_size(output) >= expected.size(); };
        const CallerRun run = call(end, port, crypto, packets, delivered, 10s);
        ASSERT_TRUE(run.connected) << run.refusal.value_or("no answer");
        // Counts the eight zero packets too: 308 in all.
        EXPECT_EQ(run.acknowledged, int64_t(packets.size()));
        // The output is read only after the peer has ended, when it writes no more.
        EXPECT_TRUE(peer.waitForExit(5s)) << "the peer did not end after the shutdown";
        Bytes received = test::readFile(output);
        ASSERT_GE(received.size(), expected.size()) << "resent " << run.resent;
        // Drops whatever part of the zero packets was written as well.
        received.resize(expected.size());
        EXPECT_TRUE(received == expected);
    }
}

TEST(SRTPeer, ListeningSrtLiveTransmitRefusesAnotherPassphrase) {
    const auto program = peerProgram();
    REQUIRE_PEER(program);
    test::TemporaryFolder folder;
    const int port = test::freeUDPPort();
    test::PeerProcess peer(listenerArguments(*program, port, "the receiver's own phrase", 16), folder.path() / "out",
                           folder.path() / "err");
    ASSERT_TRUE(peer.started());
    Endpoint end;
    const auto crypto = std::make_shared<SRTCrypto>("the sender's other phrase", 16);
    // No payloads and a condition that holds at once: if the handshake succeeded by mistake, the
    // run would end right away and the next check would fail.
    const CallerRun run = call(end, port, crypto, {}, [] { return true; }, 5s);
    EXPECT_FALSE(run.connected);
    // The peer can say this with a rejection code or with a key-material state of 4; call turns
    // both into the same text.
    EXPECT_EQ(run.refusal, "the passphrase doesn't match the receiver's");
}

}  // namespace
}  // namespace velmorant
