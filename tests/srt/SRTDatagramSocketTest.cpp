// The UDP sockets of SRT connections on 127.0.0.1: names of this computer resolve, a caller's socket reports a
// closed port, datagrams reach a listener with their sender's address, and readability runs on
// the given queue until reading stops.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include <netinet/in.h>

#include "base/SerialQueue.h"
#include "ingest/srt/SRTDatagramSocket.h"
#include "support/TestSupport.h"
#include "support/UDPRelay.h"

namespace velmorant {
namespace {

using Socket = std::unique_ptr<SRTDatagramSocket>;

sockaddr_storage firstAddress(const std::string& host, int port) {
    auto resolved = SRTSocketProvider::system()->resolve(host, port);
    auto* found = std::get_if<SRTSocketProvider::Resolved>(&resolved);
    EXPECT_TRUE(found && !found->addresses.empty()) << host;
    return found && !found->addresses.empty() ? found->addresses.front() : sockaddr_storage{};
}

TEST(SRTDatagramSocket, NamesOfThisComputerResolve) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const sockaddr_storage address = firstAddress(host, 9000);
        EXPECT_TRUE(address.ss_family == AF_INET || address.ss_family == AF_INET6) << host;
    }
    EXPECT_EQ(SRTListenerHandshake::describe(firstAddress("127.0.0.1", 9000)), "127.0.0.1:9000");
}

TEST(SRTDatagramSocket, ACallersSocketReportsAClosedPortOnItsQueue) {
    SerialQueue queue("com.torvanel.Velmorant.srt.test");
    auto opened = SRTSocketProvider::system()->openCaller(firstAddress("127.0.0.1", test::freeUDPPort()), SRTSocketProvider::receiverBuffers);
    ASSERT_TRUE(std::holds_alternative<Socket>(opened));
    Socket caller = std::move(std::get<Socket>(opened));
    std::atomic<int> refusal{0};
    std::atomic<bool> onQueue{true};
    std::vector<uint8_t> buffer(2048);
    caller->startReading(queue, [&] {
        onQueue = onQueue && queue.isCurrent();
        sockaddr_storage from{};
        for (;;) {
            const ssize_t n = caller->receive(buffer, from);
            if (n >= 0) continue;
            if (n != -EAGAIN) refusal = int(-n);
            return;
        }
    });
    const uint8_t datagram[16] = {0x80};
    EXPECT_EQ(caller->send(datagram), 0);
    ASSERT_TRUE(test::waitFor([&] { return refusal.load() != 0; }));
    EXPECT_EQ(refusal.load(), ECONNREFUSED);
    EXPECT_TRUE(onQueue.load());
    caller->stopReading();
}

TEST(SRTDatagramSocket, DatagramsReachAListenerOnItsQueueUntilReadingStops) {
    SerialQueue queue("com.torvanel.Velmorant.srt.test");
    const int port = test::freeUDPPort();
    auto bound = SRTSocketProvider::system()->bind(port);
    ASSERT_TRUE(std::holds_alternative<Socket>(bound));
    Socket listener = std::move(std::get<Socket>(bound));
    std::atomic<int> arrived{0};
    std::atomic<bool> onQueue{true};
    sockaddr_storage sender{};
    std::vector<uint8_t> buffer(2048);
    listener->startReading(queue, [&] {
        onQueue = onQueue && queue.isCurrent();
        while (listener->receive(buffer, sender) > 0) ++arrived;
    });
    auto opened = SRTSocketProvider::system()->openCaller(firstAddress("127.0.0.1", port), SRTSocketProvider::senderBuffers);
    ASSERT_TRUE(std::holds_alternative<Socket>(opened));
    Socket caller = std::move(std::get<Socket>(opened));
    const uint8_t datagram[16] = {0x80, 0, 0, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(caller->send(datagram), 0);
    ASSERT_TRUE(test::waitFor([&] { return arrived.load() == 5; }));
    EXPECT_TRUE(onQueue.load());

    // The listener answers to the sender's address.
    EXPECT_EQ(listener->send(datagram, &sender), 0);
    sockaddr_storage from{};
    ASSERT_TRUE(test::waitFor([&] { return caller->receive(buffer, from) == 16; }));
    EXPECT_EQ(buffer[3], 1);

    listener->stopReading();
    EXPECT_EQ(caller->send(datagram), 0);
    queue.drain();
    EXPECT_EQ(arrived.load(), 5) << "no reading after it stopped";
}

}  // namespace
}  // namespace velmorant
