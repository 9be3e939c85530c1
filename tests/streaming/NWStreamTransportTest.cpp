// The TCP transport on loopback: refused connections, a server that closes, sends without a
// connection, and large sends that the kernel takes in parts.
#include <gtest/gtest.h>

#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "streaming/NWStreamTransport.h"
#include "support/StreamingPeers.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using TransportKind = StreamTransportState::Kind;

/// A listening socket on 127.0.0.1 that the test accepts from and drives by hand.
class LoopbackServer {
public:
    LoopbackServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(listener_, 4);
        socklen_t length = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackServer() {
        if (peer_ >= 0) ::close(peer_);
        ::close(listener_);
    }
    int port() const { return port_; }
    int accept() { return peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); }
    void write(const Bytes& bytes) { ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
    void closePeer() {
        ::close(peer_);
        peer_ = -1;
    }
    /// Reads exactly `count` bytes (blocking).
    Bytes read(size_t count) {
        Bytes out(count);
        size_t got = 0;
        while (got < count) {
            const ssize_t n = ::recv(peer_, out.data() + got, count - got, 0);
            if (n <= 0) break;
            got += size_t(n);
        }
        out.resize(got);
        return out;
    }

private:
    int listener_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

/// What a transport reported, in order.
struct Recorder {
    std::mutex mutex;
    std::vector<StreamTransportState> states;
    Bytes received;
    std::vector<std::string> order;  // "data" or the state's description
    Connection stateConnection, receiveConnection;

    explicit Recorder(StreamTransport& transport) {
        stateConnection = transport.connectStateChange([this](const StreamTransportState& state) {
            std::lock_guard lock(mutex);
            states.push_back(state);
            order.push_back(state.description());
        });
        receiveConnection = transport.connectReceive([this](ByteView bytes) {
            std::lock_guard lock(mutex);
            received.insert(received.end(), bytes.begin(), bytes.end());
            if (order.empty() || order.back() != "data") order.push_back("data");
        });
    }
    bool reached(TransportKind kind) {
        return test::waitFor([&] {
            std::lock_guard lock(mutex);
            return !states.empty() && states.back().kind == kind;
        });
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex);
        return order;
    }
};

TEST(NWStreamTransport, ARefusedPortReportsConnectingThenFailedAndNeverReady) {
    const int port = test::freeTCPPort();
    NWStreamTransport transport;
    Recorder recorder(transport);
    transport.connect("127.0.0.1", port, false);
    ASSERT_TRUE(recorder.reached(TransportKind::failed));
    EXPECT_EQ(recorder.seen(), (std::vector<std::string>{"connecting", "failed(Connection refused)"}));
}

TEST(NWStreamTransport, DataFromAServerThatClosesArrivesBeforeTheFailure) {
    NWStreamTransport transport;
    LoopbackServer server;  // goes first: our graceful close then sees its end at once
    Recorder recorder(transport);
    transport.connect("127.0.0.1", server.port(), false);
    ASSERT_GE(server.accept(), 0);
    ASSERT_TRUE(recorder.reached(TransportKind::ready));
    const std::string hello = "hello from the server";
    server.write(Bytes(hello.begin(), hello.end()));
    server.closePeer();
    ASSERT_TRUE(recorder.reached(TransportKind::failed));
    EXPECT_EQ(recorder.seen(), (std::vector<std::string>{"connecting", "ready", "data",
                                                         "failed(connection closed by server)"}));
    std::lock_guard lock(recorder.mutex);
    EXPECT_EQ(recorder.received, Bytes(hello.begin(), hello.end()));
}

TEST(NWStreamTransport, SendingWithoutAConnectionFailsAtOnce) {
    NWStreamTransport transport;
    std::optional<StreamTransportError> error;
    bool called = false;
    transport.send(Bytes{1, 2, 3}, [&](std::optional<StreamTransportError> e) {
        called = true;
        error = e;
    });
    ASSERT_TRUE(called) << "completed on the caller's thread";
    EXPECT_EQ(error, (StreamTransportError{"RTMP", -1, "not connected"}));

    // After a cancellation too.
    NWStreamTransport cancelled;
    LoopbackServer server;
    Recorder recorder(cancelled);
    cancelled.connect("127.0.0.1", server.port(), false);
    ASSERT_TRUE(recorder.reached(TransportKind::ready));
    ASSERT_GE(server.accept(), 0);
    cancelled.cancel();
    server.closePeer();  // lets the graceful close end at once
    ASSERT_TRUE(recorder.reached(TransportKind::cancelled));
    called = false;
    cancelled.send(Bytes{1}, [&](std::optional<StreamTransportError> e) {
        called = true;
        error = e;
    });
    ASSERT_TRUE(called);
    EXPECT_EQ(error->description, "not connected");
}

TEST(NWStreamTransport, LargeSendsCompleteInOrderOnlyOnceWholeWhileTheReaderIsSlow) {
    NWStreamTransport transport;
    LoopbackServer server;  // goes first: our graceful close then sees its end at once
    Recorder recorder(transport);
    transport.connect("127.0.0.1", server.port(), false);
    ASSERT_GE(server.accept(), 0);
    ASSERT_TRUE(recorder.reached(TransportKind::ready));

    // Far more than the socket buffers hold: the kernel takes it in parts while the server
    // does not read.
    Bytes big(24 * 1024 * 1024);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 31 + i / 4096);
    const Bytes small{0xAA, 0xBB};
    std::mutex mutex;
    std::vector<int> completed;
    const auto completion = [&](int which) {
        return [&, which](std::optional<StreamTransportError> error) {
            EXPECT_FALSE(error);
            std::lock_guard lock(mutex);
            completed.push_back(which);
        };
    };
    transport.send(big, completion(1));
    transport.send(small, completion(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(completed.empty()) << "nothing completes while its bytes are not all written";
    }
    const Bytes got = server.read(big.size() + small.size());
    ASSERT_EQ(got.size(), big.size() + small.size());
    EXPECT_TRUE(std::equal(big.begin(), big.end(), got.begin()));
    EXPECT_EQ(Bytes(got.end() - 2, got.end()), small);
    ASSERT_TRUE(test::waitFor([&] {
        std::lock_guard lock(mutex);
        return completed.size() == 2;
    }));
    EXPECT_EQ(completed, (std::vector<int>{1, 2}));
}

TEST(NWStreamTransport, ShutdownCompletesWaitingSendsAndEndsTheThread) {
    LoopbackServer server;
    auto transport = std::make_unique<NWStreamTransport>();
    Recorder recorder(*transport);
    transport->connect("127.0.0.1", server.port(), false);
    ASSERT_GE(server.accept(), 0);
    ASSERT_TRUE(recorder.reached(TransportKind::ready));
    std::atomic<int> failures{0};
    transport->send(Bytes(32 * 1024 * 1024, 1), [&](std::optional<StreamTransportError> error) {
        if (error) ++failures;
    });
    // The server closes its end once the waiting send was dropped, so the graceful close
    // after it ends at once.
    std::thread closer([&] {
        test::waitFor([&] { return failures == 1; });
        server.closePeer();
    });
    transport->shutdown();
    closer.join();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(recorder.seen().back(), "cancelled");
    transport->shutdown();
    transport.reset();
}

}  // namespace
}  // namespace velmorant
