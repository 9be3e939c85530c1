#include "ingest/srt/SRTReceiver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <netinet/in.h>

#include <fmt/format.h>

#include "diagnostics/AppLog.h"
#include "ingest/srt/SRTCallerHandshake.h"

namespace velmorant {

namespace {

using Kind = SRTReceiverState::Kind;

AppLog& log() { return AppLog::shared(); }

}  // namespace

std::string SRTReceiverState::description() const {
    switch (kind) {
    case Kind::idle: return "idle";
    case Kind::waiting: return fmt::format("waiting(port: {})", port);
    case Kind::connecting: return "connecting";
    case Kind::connected: return "connected(" + text + ")";
    case Kind::failed: return "failed(" + text + ")";
    case Kind::closed: return "closed";
    }
    return "?";
}

SRTReceiver::SRTReceiver(SRTReceiverMode mode, int64_t latencyMs, std::string passphrase, std::string streamID,
                         int keyLength, HostClock& clock, std::shared_ptr<SRTSocketProvider> sockets)
    : mode_(std::move(mode)),
      latencyMs_(latencyMs),
      passphrase_(std::move(passphrase)),
      streamID_(std::move(streamID)),
      keyLength_(keyLength),
      clock_(clock),
      sockets_(std::move(sockets)),
      socketID_(SRT::drawSocketID()),
      callerSequence_(SRT::drawInitialSequence()),
      buffer_([this](SRT::ControlType type, uint32_t typeSpecific,
                     SRT::Bytes contents) { sendControl(type, typeSpecific, std::move(contents)); },
              [this](SRT::Bytes bytes) { payload_.emit(SRT::ByteView(bytes)); }),
      queue_(queueLabel, SerialQueue::Priority::userInitiated, clock) {
    listener_.socketID = socketID_;
    listener_.streamID = streamID_;
    listener_.passphrase = passphrase_;
    listener_.keyLength = 0;
    listener_.latencyMs = latencyMs_;
}

SRTReceiver::~SRTReceiver() { shutdown(); }

void SRTReceiver::start() {
    queue_.async([this] { startStep(); });
}

void SRTReceiver::stop() {
    queue_.async([this] { stopStep(); });
}

Connection SRTReceiver::connectPayload(std::function<void(SRT::ByteView)> listener) {
    return payload_.connect(std::move(listener));
}

Connection SRTReceiver::connectStateChange(std::function<void(const SRTReceiverState&)> listener) {
    return stateChanged_.connect([listener = std::move(listener)](SRTReceiverState state) { listener(state); });
}

Connection SRTReceiver::connectRefusal(std::function<void(const std::string&)> listener) {
    return callerRefused_.connect(std::move(listener));
}

SRTReceiverState SRTReceiver::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

SRTReceiverStatistics SRTReceiver::statistics() const {
    SRTReceiverStatistics out = buffer_.statistics();
    std::lock_guard guard(lock_);
    out.latencyMs = statsLatencyMs_;
    out.peer = statsPeer_;
    return out;
}

void SRTReceiver::shutdown() {
    if (shutDown_.exchange(true)) return;
    queue_.sync([this] { teardown(); });
    queue_.drain();
    payload_.disconnectAll();
    stateChanged_.disconnectAll();
    callerRefused_.disconnectAll();
}

void SRTReceiver::setState(SRTReceiverState state) {
    {
        std::lock_guard guard(lock_);
        state_ = state;
    }
    stage_ = state;
    stateChanged_.emit(std::move(state));
}

std::string SRTReceiver::encryptedSuffix() const { return passphrase_.empty() ? "" : ", encrypted"; }

// MARK: - Start and stop

void SRTReceiver::startStep() {
    if (shutDown_ || stage_.kind != Kind::idle) return;
    startNs_ = clock_.now();
    if (mode_.kind == SRTReceiverMode::Kind::caller) {
        if (!openCaller()) return;
        log().notice(LogCategory::capture, [&] {
            return fmt::format("SRT input calling {}:{} (latency {} ms{})", mode_.host, mode_.port, latencyMs_,
                               encryptedSuffix());
        });
        setState(SRTReceiverState::make(Kind::connecting));
        beginCall();
        if (stage_.kind != Kind::connecting) return;
    } else {
        listen();
        if (stage_.kind != Kind::waiting) return;
    }
    startTimer();
}

bool SRTReceiver::openCaller() {
    const auto resolved = sockets_->resolve(mode_.host, int(mode_.port));
    const auto* addresses = std::get_if<SRTSocketProvider::Resolved>(&resolved);
    if (!addresses || addresses->addresses.empty()) {
        const auto* error = std::get_if<SRTSocketProvider::ResolveError>(&resolved);
        fail("Can't find " + mode_.host + ": " + (error ? error->text : std::string("no address")));
        return false;
    }
    const auto& list = addresses->addresses;
    const auto v4 = std::find_if(list.begin(), list.end(), [](const sockaddr_storage& a) { return a.ss_family == AF_INET; });
    const sockaddr_storage& address = v4 != list.end() ? *v4 : list.front();
    auto opened = sockets_->openCaller(address, SRTSocketProvider::receiverBuffers);
    if (const auto* error = std::get_if<SRTSocketProvider::OpenError>(&opened)) {
        if (error->stage == SRTSocketProvider::OpenError::Stage::socket) {
            fail(fmt::format("Can't open a network socket ({})", error->errorNumber));
        } else {
            fail("Network error: " + std::string(std::strerror(error->errorNumber)));
        }
        return false;
    }
    peerAddress_ = address;
    hasPeer_ = true;
    peerName_ = fmt::format("{}:{}", mode_.host, mode_.port);
    peerIP_ = SRT::peerIPField(address);
    socket_ = std::move(std::get<std::unique_ptr<SRTDatagramSocket>>(opened));
    socket_->startReading(queue_, [this] { readAvailable(); });
    return true;
}

void SRTReceiver::listen() {
    auto bound = sockets_->bind(int(mode_.port));
    if (const auto* error = std::get_if<SRTListenError>(&bound)) {
        // A port in use or refused cannot be had by trying again; a socket that could not be
        // made (out of descriptors, say) may well be had on the next attempt.
        fail(error->message("another input or app"), error->kind != SRTListenError::Kind::socketFailed);
        return;
    }
    socket_ = std::move(std::get<std::unique_ptr<SRTDatagramSocket>>(bound));
    socket_->startReading(queue_, [this] { readAvailable(); });
    log().notice(LogCategory::capture, [&] {
        return fmt::format("SRT input listening on port {} (latency {} ms{})", mode_.port, latencyMs_, encryptedSuffix());
    });
    setState(SRTReceiverState::waiting(mode_.port));
}

void SRTReceiver::startTimer() {
    timer_ = std::make_unique<RepeatingTimer>(queueLabel, tickNs, 1'000'000'000, 500'000, [this](uint64_t) { tick(); },
                                              clock_, &queue_);
    timer_->start();
    tick();
}

void SRTReceiver::stopStep() {
    if (stage_.kind == Kind::closed) return;
    if (stage_.kind == Kind::connected) {
        sendControl(SRT::ControlType::shutdown, 0);
        sendControl(SRT::ControlType::shutdown, 0);
    }
    teardown();
    resetConnection();
    setState(SRTReceiverState::make(Kind::closed));
}

void SRTReceiver::teardown() {
    if (timer_) {
        timer_->stop();
        timer_.reset();
    }
    if (socket_) {
        socket_->stopReading();
        socket_.reset();
    }
    handshake_.reset();
}

void SRTReceiver::fail(const std::string& message, bool portUnavailable) {
    if (stage_.kind == Kind::failed || stage_.kind == Kind::closed) return;
    log().error(LogCategory::capture, [&] { return "SRT input: " + message; });
    teardown();
    resetConnection();
    setState(SRTReceiverState::failed(message, portUnavailable));
}

void SRTReceiver::senderLeft(const std::string& reason) {
    log().warning(LogCategory::capture, [&] { return "SRT input: " + reason; });
    if (mode_.kind == SRTReceiverMode::Kind::caller) {
        fail(reason);
        return;
    }
    resetConnection();
    hasPeer_ = false;
    setState(SRTReceiverState::waiting(mode_.port));
}

void SRTReceiver::resetConnection() {
    peerSocketID_ = 0;
    crypto_.reset();
    conclusionReply_.reset();
    buffer_.reset();
    std::lock_guard guard(lock_);
    statsPeer_.reset();
}

// MARK: - Intake

void SRTReceiver::readAvailable() {
    while (socket_) {
        sockaddr_storage from{};
        const ssize_t length = socket_->receive(receiveBuffer_, from);
        if (length < 0) {
            const int error = int(-length);
            if (error == EINTR) continue;
            if (error == EAGAIN || error == EWOULDBLOCK) return;
            if (error == ECONNREFUSED) {
                refused_ = true;
                return;
            }
            if (mode_.kind == SRTReceiverMode::Kind::caller) fail("Network error: " + std::string(std::strerror(error)));
            return;
        }
        if (size_t(length) < 16) continue;
        received(SRT::ByteView(receiveBuffer_.data(), size_t(std::min<ssize_t>(length, ssize_t(receiveSize)))), from);
    }
}

void SRTReceiver::received(SRT::ByteView datagram, const sockaddr_storage& from) {
    if (const auto header = SRT::control(datagram)) {
        const bool listens = mode_.kind == SRTReceiverMode::Kind::listener;
        if (listens && header->type == uint16_t(SRT::ControlType::handshake)) {
            listenerHandshake(header->contents, from);
            return;
        }
        if (header->destinationSocketID != socketID_) return;
        if (peerSocketID_ != 0 && !SRTListenerHandshake::sameAddress(from, peerAddress_)) return;
        lastHeardNs_ = clock_.now();
        const auto type = SRT::controlType(header->type);
        if (!type) return;
        switch (*type) {
        case SRT::ControlType::handshake:
            if (!listens) callerHandshake(header->contents);
            break;
        case SRT::ControlType::shutdown:
            // A caller still in its handshake hears it too: a listener that ends the call
            // then has answered, and waiting out the deadline would only hide why.
            if (stage_.kind == Kind::connected || (stage_.kind == Kind::connecting && !listens))
                senderLeft("The sender ended the connection");
            break;
        case SRT::ControlType::ackAck:
            if (stage_.kind == Kind::connected) buffer_.ackackReceived(header->typeSpecific, clock_.now());
            break;
        case SRT::ControlType::dropRequest:
            if (stage_.kind == Kind::connected) buffer_.dropRequested(header->contents);
            break;
        default: break;
        }
        return;
    }
    if (stage_.kind != Kind::connected || peerSocketID_ == 0) return;
    if (SRT::beUInt32(datagram, 12) != socketID_ || !SRTListenerHandshake::sameAddress(from, peerAddress_)) return;
    const int64_t now = clock_.now();
    lastHeardNs_ = now;
    buffer_.dataReceived(datagram, now);
}

// MARK: - Handshakes

void SRTReceiver::beginCall() {
    connectDeadlineNs_ = clock_.now() + connectTimeoutNs;
    cookie_ = 0;
    sentConclusion_ = false;
    refused_ = false;
    if (!passphrase_.empty()) {
        try {
            crypto_ = std::make_shared<SRTCrypto>(passphrase_, keyLength_);
        } catch (const SRTCrypto::Failure& failure) {
            fail("Server rejected the stream: " + failure.errorDescription());
            return;
        }
    }
    handshake_ = SRT::handshakePacket(SRT::inductionRequest(socketID_, callerSequence_, peerIP_), 0, 0);
    handshakeSentNs_ = clock_.now();
    transmit(*handshake_);
}

void SRTReceiver::callerHandshake(SRT::ByteView contents) {
    if (stage_.kind != Kind::connecting) return;
    using Answer = SRT::CallerAnswer::Kind;
    const SRT::CallerAnswer answer = SRT::callerAnswer(contents, sentConclusion_, crypto_ != nullptr);
    switch (answer.kind) {
    case Answer::ignore: return;
    case Answer::rejected:
        fail("Server rejected the stream: " + SRT::rejectionDescription(answer.rejectionType) + ".");
        return;
    case Answer::notSRT: fail("Server rejected the stream: the sender doesn't speak SRT 1.3 or later."); return;
    case Answer::sendConclusion: {
        cookie_ = answer.cookie;
        const SRT::Handshake request =
            SRT::conclusionRequest(socketID_, callerSequence_, cookie_, peerIP_, latencyMs_, crypto_.get(), streamID_);
        handshake_ = SRT::handshakePacket(request, timestamp(), 0);
        sentConclusion_ = true;
        handshakeSentNs_ = clock_.now();
        transmit(*handshake_);
        return;
    }
    case Answer::encryptionRefused:
    case Answer::keyMaterialRefused:
        fail("Server rejected the stream: the sender didn't accept the encryption (the passphrase doesn't match, or "
             "it has none).");
        return;
    case Answer::connected: break;
    }
    peerSocketID_ = answer.peerSocketID;
    handshake_.reset();
    buffer_.setCrypto(crypto_);
    connected(answer.initialSequence, answer.latencyMs.value_or(int(std::clamp<int64_t>(latencyMs_, 0, 65535))));
}

void SRTReceiver::listenerHandshake(SRT::ByteView contents, const sockaddr_storage& from) {
    const auto handshake = SRT::Handshake::parse(contents);
    if (!handshake || !socket_) return;
    const int64_t now = clock_.now();
    if (stage_.kind == Kind::connected) {
        if (handshake->type == SRT::HandshakeType::conclusion && handshake->socketID == peerSocketID_ &&
            SRTListenerHandshake::sameAddress(from, peerAddress_)) {
            if (conclusionReply_) socket_->send(*conclusionReply_, &from);
            return;
        }
        if (now - lastHeardNs_ < quietSenderNs) {
            if (handshake->type == SRT::HandshakeType::conclusion) {
                reply(listener_.rejection(*handshake, SRTRejectReason::backlogFull), from, handshake->socketID);
            }
            return;
        }
        log().warning(LogCategory::capture, [] { return std::string("SRT input: The sender went quiet"); });
        resetConnection();
        hasPeer_ = false;
        setState(SRTReceiverState::waiting(mode_.port));
    }
    const auto answer = listener_.answer(*handshake, from);
    if (const auto* r = std::get_if<SRTListenerHandshake::Reply>(&answer)) {
        reply(r->handshake, from, handshake->socketID);
    } else if (const auto* refuse = std::get_if<SRTListenerHandshake::Refuse>(&answer)) {
        log().warning(LogCategory::capture, [&] { return "SRT input: refused a caller (" + refuse->why + ")"; });
        reply(refuse->handshake, from, handshake->socketID);
        callerRefused_.emit(refuse->why);
    } else if (const auto* accepted = std::get_if<SRTListenerHandshake::Accepted>(&answer)) {
        resetConnection();
        crypto_ = accepted->crypto;
        buffer_.setCrypto(crypto_);
        peerAddress_ = from;
        hasPeer_ = true;
        peerName_ = SRTListenerHandshake::describe(from);
        peerSocketID_ = accepted->peerSocketID;
        conclusionReply_ = reply(accepted->reply, from, peerSocketID_);
        connected(accepted->initialSequence, accepted->latencyMs);
    }
}

void SRTReceiver::connected(uint32_t initialSequence, int64_t latencyMs) {
    const int64_t now = clock_.now();
    buffer_.connected(initialSequence, latencyMs, now);
    lastHeardNs_ = now;
    {
        std::lock_guard guard(lock_);
        statsLatencyMs_ = latencyMs;
        statsPeer_ = peerName_;
    }
    log().notice(LogCategory::capture, [&] {
        return fmt::format("SRT input connected to {} (latency {} ms{})", peerName_, latencyMs,
                           crypto_ ? ", encrypted" : "");
    });
    setState(SRTReceiverState::connected(peerName_));
}

// MARK: - Timer and sending

void SRTReceiver::tick() {
    const int64_t now = clock_.now();
    switch (stage_.kind) {
    case Kind::connected:
        if (lastHeardNs_ <= now && now - lastHeardNs_ > silenceLimitNs) {
            senderLeft("The sender stopped sending");
            break;
        }
        buffer_.tick(now);
        if (stage_.kind == Kind::connected && lastSentNs_ <= now && now - lastSentNs_ > keepAliveNs) {
            sendControl(SRT::ControlType::keepalive, 0);
        }
        break;
    case Kind::connecting:
        if (now < connectDeadlineNs_) {
            if (handshake_ && now - handshakeSentNs_ >= handshakeRepeatNs) {
                handshakeSentNs_ = now;
                transmit(*handshake_);
            }
        } else if (refused_) {
            fail("Nothing is listening at " + peerName_ + ". Start the sender, or check the port.");
        } else if (cookie_ != 0) {
            fail("The sender at " + peerName_ + " stopped answering during the handshake.");
        } else {
            fail("No answer from " + peerName_ + ". Check the address and port, and that the sender is listening for a caller.");
        }
        break;
    default: break;
    }
    lastTickNs_ = now;
}

uint32_t SRTReceiver::timestamp() const {
    const int64_t now = clock_.now();
    return now > startNs_ ? uint32_t((now - startNs_) / 1000) : 0;
}

void SRTReceiver::sendControl(SRT::ControlType type, uint32_t typeSpecific, SRT::Bytes contents) {
    transmit(SRT::ControlHeader{uint16_t(type), typeSpecific, timestamp(), peerSocketID_, std::move(contents)}.encoded());
}

bool SRTReceiver::transmit(SRT::ByteView datagram) {
    if (!socket_ || !hasPeer_) return false;
    const bool caller = mode_.kind == SRTReceiverMode::Kind::caller;
    const int error = caller ? socket_->send(datagram) : socket_->send(datagram, &peerAddress_);
    if (error == ECONNREFUSED) refused_ = true;
    if (error != 0) return false;
    lastSentNs_ = clock_.now();
    return true;
}

SRT::Bytes SRTReceiver::reply(const SRT::Handshake& handshake, const sockaddr_storage& to, uint32_t destination) {
    SRT::Bytes packet = SRT::handshakePacket(handshake, timestamp(), destination);
    if (socket_) socket_->send(packet, &to);
    return packet;
}

}  // namespace velmorant
