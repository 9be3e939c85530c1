/*
 * Runs one TCP or TLS connection on a thread of its own. connect starts that thread, and the
 * shared Core is where it meets the callers: send queues bytes and cancel sets a flag, both under
 * Core's mutex, and both write an eventfd that wakes the thread from poll. On the thread, a Link
 * opens the socket and then loops over writing, reading and waiting until the connection ends or
 * is cancelled. runConnection then completes the sends left over and reports the final state.
 * Listeners and completions are called with Core's mutex released, so they may call send or
 * cancel.
 */
#include "streaming/NWStreamTransport.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <mutex>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "base/SerialQueue.h"
#include "base/ThreadPriority.h"

namespace velmorant {

namespace {

const StreamTransportError notConnected{"RTMP", -1, "not connected"};
constexpr const char* closedByServer = "connection closed by server";

std::string errnoText(int error) { return std::strerror(error); }

// Makes no name lookup: inet_pton accepts only numeric text, so a host name fails for both
// families.
bool isAddressLiteral(const std::string& host) {
    in6_addr address6;
    in_addr address4;
    return inet_pton(AF_INET, host.c_str(), &address4) == 1 || inet_pton(AF_INET6, host.c_str(), &address6) == 1;
}

// The text of the newest OpenSSL error on this thread's queue (clearing the queue), or empty.
std::string opensslErrorText() {
    // The queue hands out the oldest error first, so the last one read before 0 is the newest.
    unsigned long newest = 0;
    while (unsigned long e = ERR_get_error()) newest = e;
    if (!newest) return {};
    char text[256];
    ERR_error_string_n(newest, text, sizeof(text));
    const char* reason = ERR_reason_error_string(newest);
    return reason ? reason : text;
}

// The steady clock keeps time-outs right when the system time is changed.
int64_t monotonicMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Owned jointly by the transport and its thread, so it outlives whichever ends first. The mutex
// guards sends, accepting and cancelRequested.
struct NWStreamTransport::Core {
    Signal<ByteView> received;
    Signal<StreamTransportState> stateChanged;

    struct PendingSend {
        Bytes bytes;
        // How much of bytes the socket has taken. After 3000 of 5000 bytes, the next write starts
        // at offset 3000 with 2000 left.
        size_t written = 0;
        SendCompletion completion;
    };

    std::mutex mutex;
    std::deque<PendingSend> sends;
    bool accepting = false;  // a connection exists: sends are queued
    bool cancelRequested = false;
    int wakeFD = -1;

    Core() { wakeFD = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }
    ~Core() {
        if (wakeFD >= 0) ::close(wakeFD);
    }

    // An eventfd adds up what is written to it, so several wakes before the thread looks become
    // one readable event. A failed write because the counter is full loses nothing, as the
    // descriptor is then readable already.
    void wake() const {
        const uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFD, &one, sizeof(one));
    }
    // One read resets the whole counter, and being non-blocking it returns at once when there is
    // nothing to read. The callers check the cancel flag again after clearing, so a merged wake is
    // not missed.
    void clearWake() const {
        uint64_t value;
        [[maybe_unused]] auto read = ::read(wakeFD, &value, sizeof(value));
    }
    bool cancelled() {
        std::lock_guard lock(mutex);
        return cancelRequested;
    }

    /// Refuses further sends and completes every waiting one with `error`.
    void closeSends(const StreamTransportError& error) {
        // Taken out under the lock and completed outside it: a completion may call send, which
        // locks the same mutex and is then refused because accepting is false.
        std::deque<PendingSend> waiting;
        {
            std::lock_guard lock(mutex);
            accepting = false;
            waiting.swap(sends);
        }
        for (PendingSend& send : waiting)
            if (send.completion) send.completion(error);
    }
};

namespace {

// One connection's socket and TLS session, driven by the transport's thread.
class Link {
public:
    Link(NWStreamTransport::Core& core, const NWStreamTransport::Options& options) : core_(core), options_(options) {}
    ~Link() {
        if (ssl_) SSL_free(ssl_);
        if (context_) SSL_CTX_free(context_);
        // SSL_set_fd leaves the descriptor with its caller, so SSL_free has not closed it.
        if (fd_ >= 0) ::close(fd_);
    }

    // The outcome of a step: go on, cancelled by the owner, or failed with a text.
    struct Outcome {
        enum class Kind { ok, cancelled, failed } kind = Kind::ok;
        std::string text;
        static Outcome ok() { return {}; }
        static Outcome cancelled() { return {Kind::cancelled, {}}; }
        static Outcome failed(std::string text) { return {Kind::failed, std::move(text)}; }
    };

    Outcome open(const std::string& host, int port, bool tls) {
        // One deadline covers the name lookup, all the address attempts and the TLS handshake
        // together.
        deadline_ = monotonicMillis() + int64_t(NWStreamTransport::connectionTimeoutSeconds) * 1000;
        Outcome outcome = connectTCP(host, port);
        if (outcome.kind != Outcome::Kind::ok || !tls) return outcome;
        return handshakeTLS(host);
    }

    // Reads, writes and waits until the connection ends.
    Outcome serve() {
        // Each pass writes and reads until the socket can do no more, and only then sleeps in
        // poll. This matters with TLS, where decrypted data can wait inside OpenSSL without making
        // the socket readable.
        for (;;) {
            if (core_.cancelled()) return Outcome::cancelled();
            Outcome outcome = writeWaiting();
            if (outcome.kind != Outcome::Kind::ok) return outcome;
            outcome = readAvailable();
            if (outcome.kind != Outcome::Kind::ok) return outcome;
            short events = POLLIN;
            // Asked for only after a write could not go on. An idle socket is nearly always
            // writable, so asking each time would make the loop spin.
            if (wantWrite_) events |= POLLOUT;
            pollfd fds[2] = {{fd_, events, 0}, {core_.wakeFD, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) return Outcome::failed(errnoText(errno));
            if (fds[1].revents) core_.clearWake();
        }
    }

    // Ends an established connection the way a peer expects: TLS close notify, then our end of
    // the stream, then whatever the peer still sends is read and dropped until it closes too
    // (or a short while passes). Closing with unread bytes would reset the connection, and the
    // peer could lose the last bytes we wrote.
    void closeGracefully() {
        // One call sends our close notify without waiting for the peer's.
        if (ssl_) SSL_shutdown(ssl_);
        ::shutdown(fd_, SHUT_WR);
        const int64_t until = monotonicMillis() + gracefulCloseMillis;
        // The time left is worked out anew each round, so a peer that keeps sending cannot stretch
        // the wait: 300 ms in, poll waits at most 700 ms more.
        for (int64_t left = gracefulCloseMillis; left > 0; left = until - monotonicMillis()) {
            pollfd fd{fd_, POLLIN, 0};
            if (::poll(&fd, 1, int(left)) <= 0) return;
            // Read straight from the socket even under TLS, since the bytes are dropped and need
            // no decryption.
            const ssize_t count = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
            if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) return;
        }
    }

private:
    static constexpr int64_t gracefulCloseMillis = 1000;

    Outcome connectTCP(const std::string& host, int port) {
        addrinfo hints{};
        // Both IPv4 and IPv6 addresses are tried, in the order getaddrinfo returns them.
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo* addresses = nullptr;
        const std::string service = std::to_string(port);
        if (int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses); error != 0)
            return Outcome::failed(error == EAI_SYSTEM ? errnoText(errno) : gai_strerror(error));
        std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(addresses, &::freeaddrinfo);
        std::string lastError = errnoText(ECONNREFUSED);
        for (addrinfo* address = addresses; address; address = address->ai_next) {
            // Non-blocking, so connect returns with EINPROGRESS and waitFor can watch for a cancel
            // and the deadline meanwhile.
            fd_ = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
            if (fd_ < 0) {
                lastError = errnoText(errno);
                continue;
            }
            if (::connect(fd_, address->ai_addr, address->ai_addrlen) != 0 && errno != EINPROGRESS) {
                lastError = errnoText(errno);
                ::close(std::exchange(fd_, -1));
                continue;
            }
            Outcome waited = waitFor(POLLOUT);
            // A cancel or the shared deadline ends the whole attempt, not just this address. The
            // open socket is left to the destructor.
            if (waited.kind != Outcome::Kind::ok) return waited;
            // Being writable says only that the attempt has ended; SO_ERROR says how. 0 means
            // connected, while an error such as ECONNREFUSED moves on to the next address.
            int error = 0;
            socklen_t length = sizeof(error);
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error == 0) {
                configureSocket();
                return Outcome::ok();
            }
            lastError = errnoText(error);
            ::close(std::exchange(fd_, -1));
        }
        return Outcome::failed(lastError);
    }

    // Without TCP_NODELAY, small writes could be held back to be merged. Keep-alive probes find a
    // peer that vanished silently, which serve would not notice while idle because its poll has no
    // time-out. Failures are ignored, as the connection works without these options.
    void configureSocket() {
        const int on = 1;
        const int idle = NWStreamTransport::keepAliveIdleSeconds;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
        ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle));
    }

    Outcome handshakeTLS(const std::string& host) {
        // Errors left on this thread's queue would otherwise be taken for this handshake's.
        ERR_clear_error();
        context_ = SSL_CTX_new(TLS_client_method());
        if (!context_) return Outcome::failed("TLS setup failed: " + opensslErrorText());
        SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
        // With SSL_VERIFY_PEER a client handshake fails when the server's certificate does not
        // verify, so SSL_connect returns 1 only after that check.
        SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_default_verify_paths(context_);
        // These files add to the default verify paths set above; they do not replace them. One
        // that cannot be loaded fails the connection.
        for (const auto& file : options_.additionalTrustedCertificates)
            if (SSL_CTX_load_verify_locations(context_, file.c_str(), nullptr) != 1)
                return Outcome::failed("TLS setup failed: cannot read " + file.string() + ": " + opensslErrorText());
        ssl_ = SSL_new(context_);
        if (!ssl_) return Outcome::failed("TLS setup failed: " + opensslErrorText());
        // Partial writes let SSL_write return after part of a large send, which
        // PendingSend::written then records. The second mode allows a retry to pass the same bytes
        // at another address.
        SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        SSL_set_fd(ssl_, fd_);
        // Server name indication carries names only, never address literals.
        if (!isAddressLiteral(host)) SSL_set_tlsext_host_name(ssl_, host.c_str());
        // Checks the certificate's names (or, for an address, its IP addresses) against `host`.
        if (SSL_set1_host(ssl_, host.c_str()) != 1) return Outcome::failed("TLS setup failed: " + opensslErrorText());
        for (;;) {
            // Cleared so that a later errno of 0 means the peer ended the stream, not that an old
            // error is still standing.
            errno = 0;
            const int result = SSL_connect(ssl_);
            if (result == 1) return Outcome::ok();
            const int error = SSL_get_error(ssl_, result);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                // On a non-blocking socket the handshake advances in steps: wait for the direction
                // OpenSSL names, then call SSL_connect again.
                Outcome waited = waitFor(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT);
                if (waited.kind != Outcome::Kind::ok) return waited;
                continue;
            }
            return Outcome::failed("TLS handshake failed: " + tlsFailureReason(error));
        }
    }

    // Picks the most telling cause first: the certificate check, then OpenSSL's own error, then
    // the system error, and last a plain close. An expired certificate gives "certificate verify
    // failed (certificate has expired)".
    std::string tlsFailureReason(int error) {
        const long verify = SSL_get_verify_result(ssl_);
        std::string queued = opensslErrorText();
        if (verify != X509_V_OK) return "certificate verify failed (" + std::string(X509_verify_cert_error_string(verify)) + ")";
        if (!queued.empty()) return queued;
        if (error == SSL_ERROR_SYSCALL && errno != 0) return errnoText(errno);
        return closedByServer;
    }

    // Waits until the socket is ready for `events`, the owner cancels or the connection
    // time-out passes.
    Outcome waitFor(short events) {
        for (;;) {
            if (core_.cancelled()) return Outcome::cancelled();
            const int64_t left = deadline_ - monotonicMillis();
            if (left <= 0) return Outcome::failed(errnoText(ETIMEDOUT));
            pollfd fds[2] = {{fd_, events, 0}, {core_.wakeFD, POLLIN, 0}};
            // Sleeps at most a second at a time, and the loop then checks the cancel flag and
            // deadline again. With 2500 ms left and no event, that is about 1000, 1000 and 500 ms
            // before the time-out.
            const int ready = ::poll(fds, 2, int(std::min<int64_t>(left, 1000)));
            if (ready < 0 && errno != EINTR) return Outcome::failed(errnoText(errno));
            // The wake may come from a send queued while connecting. Clearing it loses nothing,
            // because serve writes the waiting sends before its first poll.
            if (fds[1].revents) core_.clearWake();
            // Errors and hang-ups set revents too, so ok here means "try the step now"; the
            // caller's next call finds out whether it failed.
            if (fds[0].revents) return Outcome::ok();
        }
    }

    Outcome readAvailable() {
        for (;;) {
            ssize_t count;
            if (ssl_) {
                ERR_clear_error();
                errno = 0;
                const int result = SSL_read(ssl_, buffer_.data(), int(buffer_.size()));
                if (result <= 0) {
                    const int error = SSL_get_error(ssl_, result);
                    if (error == SSL_ERROR_WANT_READ) return Outcome::ok();
                    // TLS may have to write before it can read on. writeWaiting clears the flag at
                    // the start of a pass and runs before this method, so the value set here lasts
                    // until serve's poll.
                    if (error == SSL_ERROR_WANT_WRITE) {
                        wantWrite_ = true;
                        return Outcome::ok();
                    }
                    // A close notify and a bare end of the stream are both reported as a close by
                    // the server.
                    if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && errno == 0))
                        return Outcome::failed(closedByServer);
                    std::string text = opensslErrorText();
                    return Outcome::failed(text.empty() ? errnoText(errno ? errno : EIO) : text);
                }
                count = result;
            } else {
                count = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
                if (count < 0) {
                    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Outcome::ok();
                    return Outcome::failed(errnoText(errno));
                }
                if (count == 0) return Outcome::failed(closedByServer);
            }
            // Listeners run on the connection's thread, between reads. The next read overwrites
            // buffer_, so the bytes hold only during this call.
            core_.received.emit(ByteView(buffer_.data(), size_t(count)));
        }
    }

    // Sends go out in the order they were queued, until the queue is empty or the socket takes no
    // more.
    Outcome writeWaiting() {
        wantWrite_ = false;
        for (;;) {
            uint8_t* data;
            size_t left;
            {
                std::lock_guard lock(core_.mutex);
                if (core_.sends.empty()) return Outcome::ok();
                auto& front = core_.sends.front();
                // The pointer is used after the lock is released, so send does not have to wait
                // for the socket. Its push_back leaves references to a deque's elements valid.
                data = front.bytes.data() + front.written;
                left = front.bytes.size() - front.written;
            }
            ssize_t written = 0;
            // An empty send skips the write and completes in its turn.
            if (left > 0) {
                if (ssl_) {
                    ERR_clear_error();
                    errno = 0;
                    // SSL_write takes an int length, so one call is limited to 1,073,741,824
                    // bytes; the loop sends the rest.
                    const int result = SSL_write(ssl_, data, int(std::min<size_t>(left, 1 << 30)));
                    if (result <= 0) {
                        const int error = SSL_get_error(ssl_, result);
                        if (error == SSL_ERROR_WANT_WRITE) {
                            wantWrite_ = true;
                            return Outcome::ok();
                        }
                        // No flag is needed, as serve polls for POLLIN on every pass.
                        if (error == SSL_ERROR_WANT_READ) return Outcome::ok();
                        std::string text = opensslErrorText();
                        return Outcome::failed(text.empty() ? errnoText(errno ? errno : EPIPE) : text);
                    }
                    written = result;
                } else {
                    written = ::send(fd_, data, left, MSG_NOSIGNAL);
                    if (written < 0) {
                        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                            wantWrite_ = true;
                            return Outcome::ok();
                        }
                        return Outcome::failed(errnoText(errno));
                    }
                }
            }
            // Only this thread removes sends, so the front is still the one written.
            StreamTransport::SendCompletion completion;
            {
                std::lock_guard lock(core_.mutex);
                auto& front = core_.sends.front();
                front.written += size_t(written);
                if (front.written < front.bytes.size()) continue;
                // Moved out so that it runs after the lock is released and may call send itself.
                // It means the socket has taken the bytes, not that the peer has received them.
                completion = std::move(front.completion);
                core_.sends.pop_front();
            }
            if (completion) completion(std::nullopt);
        }
    }

    NWStreamTransport::Core& core_;
    const NWStreamTransport::Options& options_;
    int fd_ = -1;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
    // A monotonicMillis() time set by open and used while opening; serve has no deadline.
    int64_t deadline_ = 0;
    bool wantWrite_ = false;
    std::array<uint8_t, NWStreamTransport::maximumReceiveSize> buffer_{};
};

// The parameters are taken by value: the thread holds its own share of Core, and options stays
// alive for the Link that refers to it.
void runConnection(std::shared_ptr<NWStreamTransport::Core> core, NWStreamTransport::Options options, std::string host,
                   int port, bool tls) {
    pthread_setname_np(pthread_self(), SerialQueue::threadName(NWStreamTransport::queueLabel).c_str());
    ThreadPriority::applyToCurrentThread(ThreadPriority::Class::userInitiated);
    // A write to a peer that has gone must not raise SIGPIPE in the process (OpenSSL writes
    // without MSG_NOSIGNAL); a signal blocked here dies with the thread.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    auto link = std::make_unique<Link>(*core, options);
    Link::Outcome outcome = link->open(host, port, tls);
    if (outcome.kind == Link::Outcome::Kind::ok) {
        // Reported before serve reads anything, so listeners hear of ready before the first
        // received bytes.
        core->stateChanged.emit(StreamTransportState::ready());
        outcome = link->serve();
        if (outcome.kind == Link::Outcome::Kind::cancelled) {
            // Sends still waiting are dropped at once; what the kernel has is delivered.
            core->closeSends({"RTMP", ECANCELED, "cancelled"});
            link->closeGracefully();
        }
    }
    link.reset();  // the socket closes before the last report
    if (outcome.kind == Link::Outcome::Kind::cancelled) {
        // Covers a cancel that came before the connection was ready. After a graceful close this
        // finds nothing, since the sends were completed above and new ones refused. Waiting sends
        // are completed before the final state is reported.
        core->closeSends({"RTMP", ECANCELED, "cancelled"});
        core->stateChanged.emit(StreamTransportState::cancelled());
    } else {
        core->closeSends({"RTMP", -1, outcome.text});
        core->stateChanged.emit(StreamTransportState::failed(outcome.text));
    }
}

}  // namespace

NWStreamTransport::NWStreamTransport(Options options) : options_(std::move(options)), core_(std::make_shared<Core>()) {}

NWStreamTransport::~NWStreamTransport() { shutdown(); }

// Each call of the factory makes a new transport from its own copy of the options.
StreamTransportFactory NWStreamTransport::factory(Options options) {
    return [options] { return std::make_shared<NWStreamTransport>(options); };
}

Connection NWStreamTransport::connectReceive(ReceiveListener listener) { return core_->received.connect(std::move(listener)); }

Connection NWStreamTransport::connectStateChange(StateListener listener) {
    return core_->stateChanged.connect(std::move(listener));
}

void NWStreamTransport::connect(std::string host, int port, bool tls) {
    {
        std::lock_guard lock(core_->mutex);
        if (core_->accepting || core_->cancelRequested) return;
        // Set before the thread exists, so sends made while connecting wait in the queue and go
        // out once the connection is ready.
        core_->accepting = true;
    }
    // Told on the caller's thread before the connection's thread starts, so connecting comes
    // before ready or failed.
    core_->stateChanged.emit(StreamTransportState::connecting());
    std::lock_guard lock(threadMutex_);
    // A listener or another thread may have cancelled since the first check. shutdown cancels
    // before it takes threadMutex_, so either the cancel is seen here or shutdown finds the new
    // thread in thread_.
    if (core_->cancelled()) return;
    thread_ = std::thread(runConnection, core_, options_, std::move(host), port, tls);
}

void NWStreamTransport::send(Bytes bytes, SendCompletion completion) {
    {
        std::lock_guard lock(core_->mutex);
        if (core_->accepting) {
            core_->sends.push_back({std::move(bytes), 0, std::move(completion)});
            core_->wake();
            return;
        }
    }
    // A refused send completes at once on the caller's thread, outside the lock.
    if (completion) completion(notConnected);
}

// Only asks: the connection's thread notices the flag, winds down and reports cancelled. The flag
// is not cleared again, so a later connect does nothing.
void NWStreamTransport::cancel() {
    std::lock_guard lock(core_->mutex);
    core_->cancelRequested = true;
    core_->wake();
}

void NWStreamTransport::shutdown() {
    cancel();
    std::thread thread;
    {
        std::lock_guard lock(threadMutex_);
        // Taking the thread out means a second call finds nothing to join.
        thread = std::move(thread_);
    }
    if (thread.joinable()) {
        // A listener or completion may call this on the connection's thread, which cannot join
        // itself. Once detached, the thread finishes with its own share of Core.
        if (thread.get_id() == std::this_thread::get_id()) thread.detach();
        else thread.join();
    }
    // Completes sends that no connection thread was there to finish, as when a cancel stopped
    // connect before it started one.
    core_->closeSends(notConnected);
    // After a join, the final state has already been reported, so disconnecting here does not cut
    // it off.
    core_->received.disconnectAll();
    core_->stateChanged.disconnectAll();
}

}  // namespace velmorant
