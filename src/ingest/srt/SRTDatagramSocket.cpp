/*
 * Provides UDP sockets for SRT on POSIX calls: address lookup, connected sockets for callers,
 * bound ones for listeners, and a reader that signals arriving data. Each reading socket has a
 * thread that only polls; the callback, which is expected to call `receive`, runs on the given
 * serial queue. Thread and queued runs share a `ReadState` by shared pointer, so a run still
 * queued after `stopReading` finds valid state and does nothing. The queue must outlive the
 * reading, because the thread holds a plain reference to it.
 */
#include "ingest/srt/SRTDatagramSocket.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "base/SerialQueue.h"
#include "base/ThreadPriority.h"

namespace velmorant {

namespace {


/// The state a socket's reader thread shares with the runs it queues: they may outlive a stop.
struct ReadState {
    std::mutex mutex;
    std::condition_variable changed;
    // True from queueing a run until it has finished. Guarded by `mutex`, with `changed` signalled
    // when it falls.
    bool pending = false;
    // Atomic because the poll loop and the queued runs read it without the mutex.
    std::atomic<bool> stopped{false};
    std::function<void()> readable;
};

class PosixDatagramSocket final : public SRTDatagramSocket {
public:
    explicit PosixDatagramSocket(SRTSocket socket) : socket_(std::move(socket)) {}
    // Joins the thread before the members go, so the descriptor isn't closed while it is being
    // polled.
    ~PosixDatagramSocket() override { stopReading(); }

    int send(SRT::ByteView datagram, const sockaddr_storage* to) override {
        // Without `to` the datagram goes to the connected peer. `MSG_NOSIGNAL` turns a possible
        // SIGPIPE into an error code, and the result is 0 or that errno.
        const ssize_t n = to ? ::sendto(socket_.fd(), datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                        reinterpret_cast<const sockaddr*>(to), socketAddressLength(*to))
                             : ::send(socket_.fd(), datagram.data(), datagram.size(), MSG_NOSIGNAL);
        return n < 0 ? errno : 0;
    }

    ssize_t receive(std::span<uint8_t> buffer, sockaddr_storage& from) override {
        socklen_t length = sizeof(from);
        // `MSG_TRUNC` makes the call return the datagram's full length even when the buffer is
        // smaller. A 2000-byte datagram in a 1500-byte buffer therefore comes back as 1500 through
        // the cap below, and callers can use the result as a length within the buffer.
        const ssize_t n = ::recvfrom(socket_.fd(), buffer.data(), buffer.size(), MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        // Errors come back as negative errno values, which keeps them apart from 0, an empty
        // datagram.
        if (n < 0) return -errno;
        return std::min<ssize_t>(n, ssize_t(buffer.size()));
    }

    void startReading(SerialQueue& queue, std::function<void()> readable) override {
        // A second start while reading is ignored. `stopReading` resets both members, so reading
        // can start again after it.
        if (thread_.joinable() || wake_ >= 0) return;
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0) return;
        state_ = std::make_shared<ReadState>();
        state_->readable = std::move(readable);
        thread_ = std::thread([state = state_, fd = socket_.fd(), wake = wake_, &queue] { watch(state, fd, wake, queue); });
    }

    void stopReading() override {
        if (!state_) return;
        {
            // Set under the mutex so that the thread can't check its wait condition, miss the
            // notification and then sleep on.
            std::lock_guard guard(state_->mutex);
            state_->stopped = true;
        }
        // The thread may be in either of two waits: the notification ends the one on `changed`,
        // and the write to `wake_` ends the one in `poll`.
        state_->changed.notify_all();
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof(one));
        // Joined before `wake_` is closed, since the thread may still be polling that descriptor
        // number.
        if (thread_.joinable()) thread_.join();
        ::close(wake_);
        wake_ = -1;
        state_.reset();
    }

private:
    static void watch(const std::shared_ptr<ReadState>& state, int fd, int wake, SerialQueue& queue) {
        ThreadPriority::applyToCurrentThread(ThreadPriority::Class::userInteractive);
        while (!state->stopped) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
            // Waits without a timeout, so an idle socket costs no wakeups; a signal only restarts
            // the loop.
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (state->stopped || fds[1].revents) return;
            // Any event counts, not just `POLLIN`: `poll` also reports socket errors, and the
            // callback can then collect them through `receive`.
            if (!fds[0].revents) continue;
            // Like a read source: one run queued at a time; poll again once it has read.
            {
                std::lock_guard guard(state->mutex);
                state->pending = true;
            }
            queue.async([state] {
                // Checked when the run starts, so one queued before a stop skips the callback. One
                // that is already inside the callback carries on, and its copy of `state` keeps
                // the function alive.
                if (!state->stopped) state->readable();
                {
                    std::lock_guard guard(state->mutex);
                    state->pending = false;
                }
                state->changed.notify_all();
            });
            std::unique_lock lock(state->mutex);
            // `poll` would report the same unread data at once, so without this wait the queue
            // would fill with runs. Testing `stopped` too lets `stopReading` be called from inside
            // the callback: the join would otherwise wait for a run that is itself waiting for the
            // join.
            state->changed.wait(lock, [&] { return !state->pending || state->stopped; });
        }
    }

    SRTSocket socket_;
    int wake_ = -1;
    std::shared_ptr<ReadState> state_;
    std::thread thread_;
};

std::variant<SRTSocketProvider::Resolved, SRTSocketProvider::ResolveError> lookUp(const std::string& host, int port,
                                                                                  int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (status != 0) {
        // For `EAI_SYSTEM` the actual reason is in errno; other codes have their own text.
        return SRTSocketProvider::ResolveError{status == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(status)};
    }
    SRTSocketProvider::Resolved resolved;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        // Entries that have no address or don't fit are skipped, so a successful lookup can still
        // return an empty list.
        if (!entry->ai_addr || entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
        sockaddr_storage address{};
        std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
        resolved.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return resolved;
}

class PosixSocketProvider final : public SRTSocketProvider {
public:
    std::variant<Resolved, ResolveError> resolve(const std::string& host, int port) override {
        auto first = lookUp(host, port, AI_ADDRCONFIG);
        if (auto* resolved = std::get_if<Resolved>(&first); resolved && !resolved->addresses.empty()) return first;
        // On a machine with only the loopback interface the address-configuration flag hides
        // every address, loopback names included: ask once more without it.
        auto second = lookUp(host, port, 0);
        // The second answer wins if either lookup succeeded, even when it is an error after an
        // empty first list. If both failed, the first error is returned.
        if (std::holds_alternative<Resolved>(second) || std::holds_alternative<Resolved>(first)) return second;
        return first;
    }

    std::variant<std::unique_ptr<SRTDatagramSocket>, OpenError> openCaller(const sockaddr_storage& address,
                                                                            BufferSizes buffers) override {
        SRTSocket socket(::socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
        if (!socket.isOpen()) return OpenError{OpenError::Stage::socket, errno};
        // The sizes are requests: the results aren't checked, so a refused size doesn't stop the
        // socket from opening.
        setsockopt(socket.fd(), SOL_SOCKET, SO_SNDBUF, &buffers.sendBytes, sizeof(buffers.sendBytes));
        setsockopt(socket.fd(), SOL_SOCKET, SO_RCVBUF, &buffers.receiveBytes, sizeof(buffers.receiveBytes));
        fcntl(socket.fd(), F_SETFL, fcntl(socket.fd(), F_GETFL) | O_NONBLOCK);
        // On a UDP socket this exchanges no packets. It fixes the peer, so `send` works without an
        // address and datagrams from other senders are not delivered.
        if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), socketAddressLength(address)) != 0) {
            return OpenError{OpenError::Stage::connect, errno};
        }
        return std::make_unique<PosixDatagramSocket>(std::move(socket));
    }

    std::variant<std::unique_ptr<SRTDatagramSocket>, SRTListenError> bind(int port) override {
        auto bound = SRTListenerHandshake::bind(port);
        if (auto* error = std::get_if<SRTListenError>(&bound)) return *error;
        return std::make_unique<PosixDatagramSocket>(std::move(std::get<SRTSocket>(bound)));
    }
};

}  // namespace

std::shared_ptr<SRTSocketProvider> SRTSocketProvider::system() {
    // Made on the first call and shared by all callers; it holds no state of its own.
    static const auto provider = std::make_shared<PosixSocketProvider>();
    return provider;
}

// The socket calls want the size of the family's own structure, not of the larger storage. Other
// families give 0.
socklen_t socketAddressLength(const sockaddr_storage& address) {
    switch (address.ss_family) {
    case AF_INET: return sizeof(sockaddr_in);
    case AF_INET6: return sizeof(sockaddr_in6);
    default: return 0;
    }
}

// Only the address, in network byte order and without the port: 4 bytes, 16 bytes, or none for
// another family.
SRT::Bytes socketAddressBytes(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&v4.sin_addr);
        return SRT::Bytes(bytes, bytes + 4);
    }
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&v6.sin6_addr);
        return SRT::Bytes(bytes, bytes + 16);
    }
    return {};
}

}  // namespace velmorant
