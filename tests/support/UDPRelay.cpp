#include "UDPRelay.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmorant::test {

namespace {

int boundSocket(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int buffer = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
    const sockaddr_in address = loopbackAddress(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int localPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

using Clock = std::chrono::steady_clock;

struct Held {
    Clock::time_point due;
    bool towardsFar;
    std::vector<uint8_t> bytes;
};

}  // namespace

sockaddr_in loopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

int freeUDPPort() {
    const int fd = boundSocket(0);
    if (fd < 0) return 0;
    const int port = localPort(fd);
    ::close(fd);
    return port;
}

bool udpPortBound(int port) {
    // Each line after the heading: "sl local_address rem_address …", the local address as
    // hexadecimal "ADDRESS:PORT".
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            const size_t colon = line.find(':', line.find(':') + 1);
            if (colon == std::string::npos) continue;
            if (std::stoi(line.substr(colon + 1, 4), nullptr, 16) == port) return true;
        }
    }
    return false;
}

UDPRelay::Tally UDPRelay::fromNear() const {
    std::lock_guard guard(tallyLock_);
    return tally_[0];
}

UDPRelay::Tally UDPRelay::fromFar() const {
    std::lock_guard guard(tallyLock_);
    return tally_[1];
}

void UDPRelay::count(Tally& tally, const uint8_t* datagram, size_t size) {
    std::lock_guard guard(tallyLock_);
    tally.datagrams += 1;
    tally.bytes += size;
    if (size < 16) return;
    if (!(datagram[0] & 0x80)) {
        tally.dataPackets += 1;
        return;
    }
    const unsigned type = (unsigned(datagram[0] & 0x7F) << 8) | datagram[1];
    if (type < std::size(tally.control)) tally.control[type] += 1;
    // An acknowledgement of one word (16 + 4 bytes) is a light one; a full one carries more.
    if (type == 2) (size <= 20 ? tally.lightAcks : tally.fullAcks) += 1;
}

UDPRelay::UDPRelay(int farPort, Options options) : options_(options) {
    near_ = boundSocket(0);
    far_ = boundSocket(0);
    if (near_ < 0 || far_ < 0) return;
    const sockaddr_in far = loopbackAddress(farPort);
    if (::connect(far_, reinterpret_cast<const sockaddr*>(&far), sizeof(far)) != 0) return;
    port_ = localPort(near_);
    thread_ = std::thread([this] { run(); });
}

UDPRelay::~UDPRelay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (near_ >= 0) ::close(near_);
    if (far_ >= 0) ::close(far_);
}

void UDPRelay::run() {
    std::mt19937 random(options_.seed);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    const auto delay = std::chrono::microseconds(options_.delayMicroseconds);
    std::deque<Held> held;  // one fixed delay keeps them in order of their due time
    sockaddr_in nearEnd{};
    bool knowNearEnd = false;
    std::vector<uint8_t> buffer(65'536);

    while (!stop_) {
        const auto now = Clock::now();
        while (!held.empty() && held.front().due <= now) {
            const Held& next = held.front();
            if (next.towardsFar) {
                ::send(far_, next.bytes.data(), next.bytes.size(), 0);
            } else if (knowNearEnd) {
                ::sendto(near_, next.bytes.data(), next.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&nearEnd),
                         sizeof(nearEnd));
            }
            held.pop_front();
        }
        int timeoutMs = 2;
        if (!held.empty()) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(held.front().due - Clock::now());
            timeoutMs = std::clamp(int(wait.count()), 0, 2);
        }
        pollfd fds[2] = {{near_, POLLIN, 0}, {far_, POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) <= 0) continue;
        for (int side = 0; side < 2; ++side) {
            if (!fds[side].revents) continue;
            for (;;) {
                sockaddr_in from{};
                socklen_t length = sizeof(from);
                const ssize_t n = ::recvfrom(fds[side].fd, buffer.data(), buffer.size(), 0,
                                             reinterpret_cast<sockaddr*>(&from), &length);
                if (n < 0) break;
                count(tally_[side], buffer.data(), size_t(n));
                if (side == 0 && !knowNearEnd) {
                    nearEnd = from;
                    knowNearEnd = true;
                }
                if (share(random) < options_.lossShare) {
                    dropped_++;
                    continue;
                }
                forwarded_++;
                held.push_back({Clock::now() + delay, side == 0, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n)});
            }
        }
    }
}

}  // namespace velmorant::test
