#include "support/ScriptedSRTSockets.h"

#include <cerrno>
#include <cstring>
#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "base/SerialQueue.h"

namespace velmorant::test {

namespace {

class SocketHandle final : public SRTDatagramSocket {
public:
    explicit SocketHandle(std::shared_ptr<ScriptedSocket> socket) : socket_(std::move(socket)) {}
    ~SocketHandle() override { socket_->stopReading(); }
    int send(SRT::ByteView datagram, const sockaddr_storage* to) override { return socket_->send(datagram, to); }
    ssize_t receive(std::span<uint8_t> buffer, sockaddr_storage& from) override { return socket_->receive(buffer, from); }
    void startReading(SerialQueue& queue, std::function<void()> readable) override {
        socket_->startReading(queue, std::move(readable));
    }
    void stopReading() override { socket_->stopReading(); }

private:
    std::shared_ptr<ScriptedSocket> socket_;
};

}  // namespace

sockaddr_storage socketAddress(const std::string& host, int port) {
    sockaddr_storage storage{};
    if (host.find(':') != std::string::npos) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(uint16_t(port));
        inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr);
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
        v4.sin_family = AF_INET;
        v4.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, host.c_str(), &v4.sin_addr);
    }
    return storage;
}

std::vector<ScriptedSocket::Sent> ScriptedSocket::sent() const {
    std::lock_guard guard(mutex_);
    return sent_;
}

std::vector<SRT::Bytes> ScriptedSocket::sentBytes() const {
    std::vector<SRT::Bytes> out;
    for (const Sent& s : sent()) out.push_back(s.bytes);
    return out;
}

size_t ScriptedSocket::sentCount() const {
    std::lock_guard guard(mutex_);
    return sent_.size();
}

void ScriptedSocket::deliver(const SRT::Bytes& datagram, const sockaddr_storage& from) {
    {
        std::lock_guard guard(mutex_);
        inbox_.push_back({datagram, from, 0});
    }
    post();
}

void ScriptedSocket::deliverError(int errorNumber) {
    {
        std::lock_guard guard(mutex_);
        inbox_.push_back({{}, {}, errorNumber});
    }
    post();
}

void ScriptedSocket::post() {
    SerialQueue* queue = nullptr;
    {
        std::lock_guard guard(mutex_);
        if (!reading_) return;
        queue = queue_;
    }
    std::promise<void> done;
    queue->async([this, &done] {
        std::function<void()> readable;
        {
            std::lock_guard guard(mutex_);
            if (reading_) readable = readable_;
        }
        if (readable) readable();
        done.set_value();
    });
    done.get_future().wait();
}

void ScriptedSocket::failSends(int errorNumber) {
    std::lock_guard guard(mutex_);
    sendError_ = errorNumber;
}

bool ScriptedSocket::reading() const {
    std::lock_guard guard(mutex_);
    return reading_;
}

int ScriptedSocket::send(SRT::ByteView datagram, const sockaddr_storage* to) {
    std::lock_guard guard(mutex_);
    if (sendError_) return sendError_;
    sent_.push_back({SRT::Bytes(datagram.begin(), datagram.end()), to ? std::optional(*to) : std::nullopt});
    return 0;
}

ssize_t ScriptedSocket::receive(std::span<uint8_t> buffer, sockaddr_storage& from) {
    std::lock_guard guard(mutex_);
    if (inbox_.empty()) return -EAGAIN;
    Incoming next = std::move(inbox_.front());
    inbox_.pop_front();
    if (next.error) return -next.error;
    const size_t n = std::min(buffer.size(), next.bytes.size());
    std::memcpy(buffer.data(), next.bytes.data(), n);
    from = next.from;
    return ssize_t(n);
}

void ScriptedSocket::startReading(SerialQueue& queue, std::function<void()> readable) {
    std::lock_guard guard(mutex_);
    queue_ = &queue;
    readable_ = std::move(readable);
    reading_ = true;
}

void ScriptedSocket::stopReading() {
    std::function<void()> gone;
    std::lock_guard guard(mutex_);
    reading_ = false;
    gone = std::move(readable_);
}

std::variant<SRTSocketProvider::Resolved, SRTSocketProvider::ResolveError> ScriptedSockets::resolve(const std::string&,
                                                                                                   int port) {
    if (resolveError) return ResolveError{*resolveError};
    Resolved resolved{addresses};
    for (auto& address : resolved.addresses) {
        if (address.ss_family == AF_INET) reinterpret_cast<sockaddr_in&>(address).sin_port = htons(uint16_t(port));
        if (address.ss_family == AF_INET6) reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(uint16_t(port));
    }
    return resolved;
}

std::variant<std::unique_ptr<SRTDatagramSocket>, SRTSocketProvider::OpenError> ScriptedSockets::openCaller(
    const sockaddr_storage& address) {
    if (openError) return *openError;
    auto socket = std::make_shared<ScriptedSocket>();
    std::lock_guard guard(mutex_);
    called_ = address;
    sockets_.push_back(socket);
    return std::make_unique<SocketHandle>(socket);
}

std::variant<std::unique_ptr<SRTDatagramSocket>, SRTListenError> ScriptedSockets::bind(int) {
    if (bindError) return *bindError;
    auto socket = std::make_shared<ScriptedSocket>();
    std::lock_guard guard(mutex_);
    sockets_.push_back(socket);
    return std::make_unique<SocketHandle>(socket);
}

std::shared_ptr<ScriptedSocket> ScriptedSockets::last() const {
    std::lock_guard guard(mutex_);
    return sockets_.empty() ? nullptr : sockets_.back();
}

std::optional<sockaddr_storage> ScriptedSockets::calledAddress() const {
    std::lock_guard guard(mutex_);
    return called_;
}

}  // namespace velmorant::test
