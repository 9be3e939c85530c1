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

SRT::Bytes controlPacket(SRT::ControlType type, uint32_t typeSpecific, uint32_t destination, SRT::Bytes body) {
    return SRT::ControlHeader{uint16_t(type), typeSpecific, 0, destination, std::move(body)}.encoded();
}

SRT::Bytes handshakePacket(const SRT::Handshake& handshake, uint32_t destination) {
    return controlPacket(SRT::ControlType::handshake, 0, destination, handshake.encoded());
}

std::optional<SRT::Handshake> handshakeOf(const SRT::Bytes& datagram) {
    const auto header = SRT::control(datagram);
    if (!header || header->type != uint16_t(SRT::ControlType::handshake)) return std::nullopt;
    return SRT::Handshake::parse(header->contents);
}

SRT::Handshake inductionResponse(const SRT::Handshake& request, uint32_t socketID, uint32_t version) {
    SRT::Handshake h;
    h.version = version;
    h.extensionField = SRT::ExtensionFlag::listenerInduction;
    h.initialSequence = request.initialSequence;
    h.type = SRT::HandshakeType::induction;
    h.socketID = socketID;
    h.cookie = 0x1234567;
    return h;
}

SRT::Handshake conclusionResponse(const SRT::Handshake& request, uint32_t socketID, int latency) {
    SRT::Handshake h;
    h.extensionField = SRT::ExtensionFlag::handshake;
    h.initialSequence = request.initialSequence;
    h.type = SRT::HandshakeType::conclusion;
    h.socketID = socketID;
    h.cookie = request.cookie;
    h.extensions.push_back({SRT::ExtensionType::handshakeResponse, SRT::handshakeOptions(latency)});
    if (const auto km = request.extension(SRT::ExtensionType::keyMaterialRequest)) {
        h.extensions.push_back({SRT::ExtensionType::keyMaterialResponse, SRT::Bytes(km->begin(), km->end())});
    }
    return h;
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
    return count_;
}

void ScriptedSocket::keepOnlyHandshakes() {
    std::lock_guard guard(mutex_);
    keepAll_ = false;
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
    ++count_;
    if (!keepAll_ && !(datagram.size() >= 2 && datagram[0] == 0x80 && datagram[1] == 0)) return 0;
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
    if (n > 0) std::memcpy(buffer.data(), next.bytes.data(), n);  // an empty datagram has no data pointer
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
    const sockaddr_storage& address, BufferSizes buffers) {
    if (openError) return *openError;
    auto socket = std::make_shared<ScriptedSocket>();
    std::lock_guard guard(mutex_);
    called_ = address;
    calledBuffers_ = buffers;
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

std::optional<SRTSocketProvider::BufferSizes> ScriptedSockets::calledBuffers() const {
    std::lock_guard guard(mutex_);
    return calledBuffers_;
}

}  // namespace velmorant::test
