/*
 * Sends a live byte stream over SRT, either calling a receiver or listening on a port for one.
 * Public calls only enqueue work; the socket reader and the timer get the same serial queue, so
 * protocol fields need no lock, while lock_ guards the state, pending count and statistics that
 * other threads read. Bytes gather in waiting_, makePacket turns them into entries, and pump sends
 * these within the bit rate budget. An entry stays buffered until it is acknowledged, too old, or
 * the buffer is reset. A lost receiver ends a caller but sends a listener back to waiting.
 */
#include "streaming/SRTConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <netinet/in.h>

#include <fmt/format.h>

#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

// Sequence numbers have 31 bits, since the top bit of a packet's first word marks control packets.
// After 0x7FFFFFFF comes 0, so numbers are compared with sequenceDistance and not with less-than.
constexpr uint32_t sequenceMask = 0x7FFFFFFF;
// Both position bits are set, first and last, because each packet is a whole message of its own.
constexpr uint32_t soloPacket = 0xC0000000;
constexpr uint32_t evenKey = 0x08000000;
constexpr uint8_t retransmittedFlag = 0x04;  // in byte 4, the top byte of word 1
constexpr uint32_t backlogFull = SRTRejectReason::backlogFull;

void putBE(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

std::string errorText(int error) { return std::strerror(error); }

AppLog& log() { return AppLog::shared(); }

}  // namespace

SRTConnection::SRTConnection(SRTEndpoint endpoint, std::string passphrase, int keyLength, double maxBitrate,
                             HostClock& clock, std::shared_ptr<SRTSocketProvider> sockets)
    : endpoint_(std::move(endpoint)),
      passphrase_(std::move(passphrase)),
      keyLength_(keyLength),
      maxBitrate_(maxBitrate),
      clock_(clock),
      sockets_(std::move(sockets)),
      socketID_(SRT::drawSocketID()),
      initialSequence_(SRT::drawInitialSequence()),
      queue_(queueLabel, SerialQueue::Priority::userInitiated, clock) {
    // Sets all sequence positions to the drawn start, the one the caller's handshake requests
    // announce.
    resetSendBuffer(initialSequence_);
}

SRTConnection::~SRTConnection() { shutdown(); }

void SRTConnection::connect() {
    queue_.async([this] { start(); });
}

void SRTConnection::close() {
    queue_.async([this] { finish(); });
}

void SRTConnection::send(SRT::Bytes bytes) {
    queue_.async([this, bytes = std::move(bytes)]() mutable { accept(std::move(bytes)); });
}

SRTConnectionState SRTConnection::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

int64_t SRTConnection::pendingBytes() const {
    std::lock_guard guard(lock_);
    return pendingBytes_;
}

SRTStatistics SRTConnection::statistics() const {
    std::lock_guard guard(lock_);
    return stats_;
}

Connection SRTConnection::connectStateChange(std::function<void(const SRTConnectionState&)> listener) {
    return stateChanged_.connect([listener = std::move(listener)](SRTConnectionState state) { listener(state); });
}

void SRTConnection::shutdown() {
    // Raised before the teardown so that a start still queued does nothing; otherwise it could
    // open a socket after the teardown has run.
    if (shutDown_.exchange(true)) return;
    queue_.sync([this] { teardown(); });
    queue_.drain();
    stateChanged_.disconnectAll();
}

// MARK: - Connection and handshake

void SRTConnection::setState(SRTConnectionState state) {
    {
        std::lock_guard guard(lock_);
        state_ = state;
    }
    // The queue's own copy of the state, read there without the lock.
    stage_ = state;
    // Emitted with the lock released, because a listener may call state() or statistics(), which
    // take it.
    stateChanged_.emit(std::move(state));
}

void SRTConnection::start() {
    // Only an idle connection starts, so a second connect does nothing, also after a failure or a
    // close.
    if (shutDown_ || stage_.kind != SRTConnectionState::Kind::idle) return;
    if (endpoint_.listens) listen();
    else call();
}

void SRTConnection::call() {
    setState(SRTConnectionState::make(SRTConnectionState::Kind::connecting));
    if (!passphrase_.empty()) {
        try {
            // Made before the socket, so an unusable passphrase or key length fails without any
            // network traffic.
            crypto_ = std::make_shared<SRTCrypto>(passphrase_, keyLength_);
        } catch (const SRTCrypto::Failure& failure) {
            fail("Server rejected the stream: " + failure.errorDescription());
            return;
        }
    }
    log().notice(LogCategory::app, [&] {
        return fmt::format("SRT connecting to {} (latency {} ms, {}{})", hostAndPort(), endpoint_.latencyMs,
                           crypto_ ? fmt::format("AES-{}", keyLength_ * 8) : std::string("unencrypted"),
                           endpoint_.streamID.empty() ? "" : ", with a stream ID");
    });
    // openSocket has already reported the failure. It also sets peerIPField_, which the request
    // below needs.
    if (!openSocket()) return;

    const int64_t now = clock_.now();
    startNs_ = now;
    lastHeardNs_ = now;
    connectDeadlineNs_ = now + connectTimeoutNs;

    // The packet is kept, because tick sends the same bytes again until an answer replaces or
    // clears them.
    handshake_ = handshakePacket(SRT::inductionRequest(socketID_, initialSequence_, peerIPField_), 0);
    handshakeSentNs_ = now;
    transmit(*handshake_);
    startTimer();
}

bool SRTConnection::openSocket() {
    const auto resolved = sockets_->resolve(endpoint_.host, endpoint_.port);
    if (const auto* error = std::get_if<SRTSocketProvider::ResolveError>(&resolved)) {
        fail("Can't find " + endpoint_.host + ": " + error->text);
        return false;
    }
    const auto& addresses = std::get<SRTSocketProvider::Resolved>(resolved).addresses;
    if (addresses.empty()) {
        fail("Can't find " + endpoint_.host + ": no address");
        return false;
    }
    // The first IPv4 address wins wherever it stands in the list; without one the first address is
    // taken.
    const auto v4 = std::find_if(addresses.begin(), addresses.end(), [](const sockaddr_storage& a) { return a.ss_family == AF_INET; });
    const sockaddr_storage& address = v4 != addresses.end() ? *v4 : addresses.front();

    auto opened = sockets_->openCaller(address, SRTSocketProvider::senderBuffers);
    if (const auto* error = std::get_if<SRTSocketProvider::OpenError>(&opened)) {
        if (error->stage == SRTSocketProvider::OpenError::Stage::socket) {
            fail(fmt::format("Can't open a network socket ({})", error->errorNumber));
        } else {
            fail(fmt::format("Can't reach {} ({})", hostAndPort(), errorText(error->errorNumber)));
        }
        return false;
    }
    peerIPField_ = SRT::peerIPField(address);
    socket_ = std::move(std::get<std::unique_ptr<SRTDatagramSocket>>(opened));
    startReading();
    return true;
}

void SRTConnection::listen() {
    if (!passphrase_.empty()) {
        try {
            // Built only to test the passphrase and key length before the port is bound. The
            // cipher really used comes with each accepted receiver.
            SRTCrypto check(passphrase_, keyLength_);
        } catch (const SRTCrypto::Failure& failure) {
            fail("Server rejected the stream: " + failure.errorDescription());
            return;
        }
    }
    auto bound = sockets_->bind(endpoint_.port);
    if (const auto* error = std::get_if<SRTListenError>(&bound)) {
        fail(error->message("an SRT input or another app"));
        return;
    }
    socket_ = std::move(std::get<std::unique_ptr<SRTDatagramSocket>>(bound));
    SRTListenerHandshake listener;
    listener.socketID = socketID_;
    listener.streamID = endpoint_.streamID;
    listener.passphrase = passphrase_;
    listener.keyLength = keyLength_;
    listener.latencyMs = endpoint_.latencyMs;
    // From here on a set listener_ marks the listening role: received, transmit and peerGone all
    // branch on it.
    listener_ = std::move(listener);
    startReading();
    startNs_ = clock_.now();
    log().notice(LogCategory::app, [&] {
        return fmt::format("SRT output listening on port {} (latency {} ms, {}{})", endpoint_.port, endpoint_.latencyMs,
                           passphrase_.empty() ? "unencrypted" : "encrypted",
                           endpoint_.streamID.empty() ? "" : ", with a stream ID");
    });
    setState(SRTConnectionState::waiting());
    startTimer();
}

void SRTConnection::startReading() {
    socket_->startReading(queue_, [this] { readAvailable(); });
}

void SRTConnection::startTimer() {
    timer_ = std::make_unique<RepeatingTimer>(queueLabel, tickNs, 1'000'000'000, 500'000, [this](uint64_t) { tick(); },
                                              clock_, &queue_);
    timer_->start();
    // The first pass runs at once and not after a full interval.
    tick();
}

void SRTConnection::readAvailable() {
    // Handling a datagram can end the connection and reset the socket, so it is tested before
    // every read.
    while (socket_) {
        sockaddr_storage from{};
        const ssize_t length = socket_->receive(receiveBuffer_, from);
        if (length < 0) {
            // receive returns a failure as a negated errno value.
            const int error = int(-length);
            if (error == EINTR) continue;
            // The queue of datagrams is empty, or this is a listener, for which a read error is no
            // reason to give up the port.
            if (error == EAGAIN || error == EWOULDBLOCK || endpoint_.listens) return;
            // While connecting, a refusal is only noted: the handshake goes on repeating until the
            // deadline, so a receiver started a moment later is still found. The note then picks
            // the message in tick.
            if (error == ECONNREFUSED) {
                refused_ = true;
                if (stage_.kind == SRTConnectionState::Kind::connected) fail("The receiver closed its port");
            } else {
                fail("Network error: " + errorText(error));
            }
            return;
        }
        if (size_t(length) < headerSize) continue;
        received(SRT::ByteView(receiveBuffer_.data(), size_t(length)), from);
    }
}

void SRTConnection::received(SRT::ByteView datagram, const sockaddr_storage& from) {
    const auto header = SRT::control(datagram);
    if (!header) return;
    if (listener_) {
        // A handshake is let through before the checks on address and socket ID, because a new
        // receiver can pass neither of them yet. Everything else must come from the accepted
        // receiver.
        if (header->type == uint16_t(SRT::ControlType::handshake)) {
            listenerHandshake(header->contents, from);
            return;
        }
        if (!hasPeer_ || !SRTListenerHandshake::sameAddress(from, peerAddress_)) return;
    }
    if (header->destinationSocketID != socketID_) return;
    // Set before the type is looked at, so even a control packet of an unknown type proves that
    // the receiver is alive.
    lastHeardNs_ = clock_.now();
    const auto type = SRT::controlType(header->type);
    if (!type) return;
    switch (*type) {
    case SRT::ControlType::handshake: handshakeReceived(header->contents); break;
    case SRT::ControlType::ack: ackReceived(*header); break;
    case SRT::ControlType::nak: nakReceived(header->contents); break;
    case SRT::ControlType::shutdown:
        if (stage_.kind == SRTConnectionState::Kind::connected) peerGone("The receiver ended the connection");
        break;
    case SRT::ControlType::peerError:
        peerGone(fmt::format("The receiver reported an error ({})", header->typeSpecific));
        break;
    default: break;
    }
}

void SRTConnection::handshakeReceived(SRT::ByteView body) {
    // Answers that are repeated or arrive late find another stage and are dropped.
    if (stage_.kind != SRTConnectionState::Kind::connecting) return;
    using Answer = SRT::CallerAnswer::Kind;
    // The same packet type serves both rounds of the handshake, so sentConclusion_ tells which
    // answer is due: first the one with the cookie, then the one that accepts or refuses.
    const SRT::CallerAnswer answer = SRT::callerAnswer(body, sentConclusion_, crypto_ != nullptr);
    switch (answer.kind) {
    case Answer::ignore: return;
    case Answer::rejected:
        fail("Server rejected the stream: " + SRT::rejectionDescription(answer.rejectionType) + ".");
        return;
    case Answer::notSRT: fail("Server rejected the stream: the receiver doesn't speak SRT 1.3 or later."); return;
    case Answer::sendConclusion:
        cookie_ = answer.cookie;
        sendConclusion();
        return;
    case Answer::encryptionRefused:
        fail("Server rejected the stream: the receiver didn't accept the encryption (no passphrase set there?).");
        return;
    case Answer::keyMaterialRefused:
        fail(std::string("Server rejected the stream: ") +
             (answer.badPassphrase ? "the passphrase doesn't match the receiver's" : "the receiver has no passphrase set") +
             ".");
        return;
    case Answer::connected: break;
    }
    peerSocketID_ = answer.peerSocketID;
    const int64_t latency = answer.latencyMs.value_or(int(endpoint_.latencyMs));
    // Nothing is left for tick to repeat.
    handshake_.reset();
    const int64_t now = clock_.now();
    // The send budget starts empty at this moment, so the time spent on the handshake does not
    // turn into a burst.
    lastRefillNs_ = now;
    tokens_ = 0;
    {
        std::lock_guard guard(lock_);
        stats_.latencyMs = latency;
    }
    log().notice(LogCategory::app, [&] { return fmt::format("SRT connected (latency {} ms)", latency); });
    // Comes last, so a listener told of the connection already finds the agreed latency in the
    // statistics.
    setState(SRTConnectionState::make(SRTConnectionState::Kind::connected));
}

void SRTConnection::sendConclusion() {
    const SRT::Handshake request = SRT::conclusionRequest(socketID_, initialSequence_, cookie_, peerIPField_,
                                                          endpoint_.latencyMs, crypto_.get(), endpoint_.streamID);
    // Replaces the first request, so from now on tick repeats the conclusion.
    handshake_ = handshakePacket(request, 0);
    sentConclusion_ = true;
    handshakeSentNs_ = clock_.now();
    transmit(*handshake_);
}

void SRTConnection::listenerHandshake(SRT::ByteView body, const sockaddr_storage& from) {
    const auto received = SRT::Handshake::parse(body);
    if (!received || !listener_) return;
    const int64_t now = clock_.now();
    if (stage_.kind == SRTConnectionState::Kind::connected) {
        // The receiver repeats its conclusion when our reply got lost. It gets the same stored
        // reply, and the running stream is not reset.
        if (received->type == SRT::HandshakeType::conclusion && received->socketID == peerSocketID_ &&
            SRTListenerHandshake::sameAddress(from, peerAddress_)) {
            if (conclusionReply_) transmit(*conclusionReply_, from);
            return;
        }
        // A receiver heard from recently keeps its place. Another one's conclusion is refused as
        // backlog full, and its other handshakes get no answer.
        if (now - lastHeardNs_ < quietReceiverNs) {
            if (received->type == SRT::HandshakeType::conclusion) {
                transmit(handshakePacket(listener_->rejection(*received, backlogFull), received->socketID), from);
            }
            return;
        }
        // Moves to waiting and clears the old receiver, so the newcomer's handshake can be
        // answered below as if the port had been free.
        peerGone("The receiver went quiet");
    }
    const auto answer = listener_->answer(*received, from);
    if (const auto* reply = std::get_if<SRTListenerHandshake::Reply>(&answer)) {
        transmit(handshakePacket(reply->handshake, received->socketID), from);
    } else if (const auto* refuse = std::get_if<SRTListenerHandshake::Refuse>(&answer)) {
        log().warning(LogCategory::app, [&] { return "SRT output: refused a receiver (" + refuse->why + ")"; });
        transmit(handshakePacket(refuse->handshake, received->socketID), from);
        setState(SRTConnectionState::waiting("Refused a receiver: " + refuse->why));
    } else if (const auto* accepted = std::get_if<SRTListenerHandshake::Accepted>(&answer)) {
        // The buffer restarts at the agreed sequence number before any packet is made, so nothing
        // from the time before reaches this receiver.
        resetSendBuffer(accepted->initialSequence);
        crypto_ = accepted->crypto;
        peerAddress_ = from;
        // Must be set before the reply goes out, since the transmit without an address sends
        // nothing to an unknown peer.
        hasPeer_ = true;
        peerSocketID_ = accepted->peerSocketID;
        // Time stamps count from here. It comes before the reply is built, because handshakePacket
        // stamps it.
        startNs_ = now;
        conclusionReply_ = handshakePacket(accepted->reply, received->socketID);
        transmit(*conclusionReply_);
        lastHeardNs_ = now;
        lastRefillNs_ = now;
        tokens_ = 0;
        // Assumes 100 ms until an acknowledgement brings a measured round trip.
        rttUs_ = 100'000;
        const std::string peer = SRTListenerHandshake::describe(from);
        {
            std::lock_guard guard(lock_);
            stats_.latencyMs = accepted->latencyMs;
            stats_.peer = peer;
        }
        log().notice(LogCategory::app, [&] {
            return fmt::format("SRT output: {} is receiving (latency {} ms{})", peer, accepted->latencyMs,
                               crypto_ ? ", encrypted" : "");
        });
        setState(SRTConnectionState::make(SRTConnectionState::Kind::connected));
    }
}

void SRTConnection::tick() {
    const int64_t now = clock_.now();
    switch (stage_.kind) {
    case SRTConnectionState::Kind::connected:
        if (now - lastHeardNs_ > silenceLimitNs) {
            peerGone("The receiver stopped answering");
            break;
        }
        // The order matters: expired packets go first so that no budget is spent on them, then
        // waiting bytes and unanswered packets are queued, and pump sends what the budget allows.
        dropExpired(now);
        packWaiting(now, false);
        retransmitUnanswered(now);
        pump();
        // The stage is checked again because a send error inside pump may have ended the
        // connection.
        if (stage_.kind == SRTConnectionState::Kind::connected && now - lastSentNs_ > keepAliveNs) {
            sendControl(SRT::ControlType::keepalive, 0, peerSocketID_);
        }
        break;
    case SRTConnectionState::Kind::connecting:
        if (now < connectDeadlineNs_) {
            if (handshake_ && now - handshakeSentNs_ >= handshakeRepeatNs) {
                handshakeSentNs_ = now;
                transmit(*handshake_);
            }
        } else if (refused_) {
            // The message tells how far the attempt got: the port refused, the first answer came
            // with its cookie but the second did not, or nothing came at all.
            fail("Nothing is listening at " + hostAndPort() + ". Start the receiver, or check the port.");
        } else if (cookie_ != 0) {
            fail("The receiver at " + hostAndPort() + " stopped answering during the handshake.");
        } else {
            fail("No answer from " + hostAndPort() +
                 ". Check the address and port, and that the receiver is listening for a caller.");
        }
        break;
    default: break;
    }
    lastTickNs_ = now;
}

bool SRTConnection::transmit(SRT::ByteView datagram) {
    if (!socket_) return false;
    // A caller's socket is opened for one address, while a listener has to name the receiver on
    // each send.
    if (listener_) return hasPeer_ && transmit(datagram, peerAddress_);
    return sent(socket_->send(datagram));
}

bool SRTConnection::transmit(SRT::ByteView datagram, const sockaddr_storage& to) {
    if (!socket_) return false;
    return sent(socket_->send(datagram, &to));
}

bool SRTConnection::sent(int error) {
    if (error == 0) {
        lastSentNs_ = clock_.now();
        return true;
    }
    // These errors pass or are dealt with elsewhere, so the packet counts as unsent and is tried
    // again later. Before the connection stands, any error is treated so, because the handshake is
    // repeated anyway.
    if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == ECONNREFUSED ||
        stage_.kind != SRTConnectionState::Kind::connected) {
        return false;
    }
    peerGone("Network error: " + errorText(error));
    return false;
}

SRT::Bytes SRTConnection::handshakePacket(const SRT::Handshake& handshake, uint32_t destination) const {
    return SRT::handshakePacket(handshake, timestamp(), destination);
}

void SRTConnection::sendControl(SRT::ControlType type, uint32_t typeSpecific, uint32_t destination, SRT::Bytes body) {
    transmit(SRT::ControlHeader{uint16_t(type), typeSpecific, timestamp(), destination, std::move(body)}.encoded());
}

// Microseconds since the start, cut to 32 bits, so the value wraps to 0 after about 71.6 minutes.
uint32_t SRTConnection::timestamp() const { return uint32_t((clock_.now() - startNs_) / 1000); }

std::string SRTConnection::hostAndPort() const { return fmt::format("{}:{}", endpoint_.host, endpoint_.port); }

void SRTConnection::fail(const std::string& message) {
    // The first final state stays: a later error can't replace the text the operator already has.
    if (stage_.kind == SRTConnectionState::Kind::failed || stage_.kind == SRTConnectionState::Kind::closed) return;
    log().error(LogCategory::app, [&] { return "SRT: " + message; });
    // Runs before the state is announced, so listeners see a pending count of zero.
    teardown();
    setState(SRTConnectionState::failed(message));
}

void SRTConnection::peerGone(const std::string& message) {
    if (!listener_) {
        fail(message);
        return;
    }
    // Several errors can follow one loss; only the first finds the stage connected and sets the
    // message.
    if (stage_.kind != SRTConnectionState::Kind::connected) return;
    log().warning(LogCategory::app, [&] {
        return fmt::format("SRT output: {}; waiting for a receiver on port {}", message, endpoint_.port);
    });
    forgetReceiver();
    setState(SRTConnectionState::waiting(message));
}

void SRTConnection::forgetReceiver() {
    peerSocketID_ = 0;
    hasPeer_ = false;
    peerAddress_ = {};
    conclusionReply_.reset();
    // The cipher belongs to the receiver that left; the next one gets its own with its handshake.
    crypto_.reset();
    // Takes lock_ itself, so the guard below may only come after it.
    resetSendBuffer(initialSequence_);
    std::lock_guard guard(lock_);
    stats_.peer.reset();
}

void SRTConnection::finish() {
    if (stage_.kind == SRTConnectionState::Kind::connected && socket_) {
        // What waits for a full payload still goes, as far as the budget allows.
        packWaiting(clock_.now(), true);
        pump();
    }
    // Asked again because pump may have lost the receiver and closed the socket.
    if (stage_.kind == SRTConnectionState::Kind::connected && socket_) {
        // Sent twice because the socket closes right after and nothing could repeat a lost one. If
        // both get lost, the receiver has to notice the silence itself.
        sendControl(SRT::ControlType::shutdown, 0, peerSocketID_);
        sendControl(SRT::ControlType::shutdown, 0, peerSocketID_);
    }
    teardown();
    // A failure keeps its state and text when the connection is closed afterwards.
    if (stage_.kind != SRTConnectionState::Kind::failed && stage_.kind != SRTConnectionState::Kind::closed) {
        setState(SRTConnectionState::make(SRTConnectionState::Kind::closed));
    }
}

// Stops the timer and reading, closes the socket and empties the buffer without touching the
// state, which is left to the caller. It can run twice, as when close follows a failure.
void SRTConnection::teardown() {
    if (timer_) {
        timer_->stop();
        timer_.reset();
    }
    if (socket_) {
        socket_->stopReading();
        socket_.reset();
    }
    handshake_.reset();
    resetSendBuffer(nextSequence_);
}

// MARK: - Data path

void SRTConnection::addPending(int64_t bytes) {
    std::lock_guard guard(lock_);
    pendingBytes_ = std::max<int64_t>(0, pendingBytes_ + bytes);
}

// Finds a buffered packet by its distance from the oldest one, which also works across the wrap:
// with a base of 0x7FFFFFFE, sequence 1 is at index 3. Null means it is already removed or not
// made yet. The pointer holds only until entries_ changes.
SRTConnection::Entry* SRTConnection::entry(uint32_t sequence) {
    const int64_t k = SRT::sequenceDistance(baseSequence_, sequence);
    if (k < 0 || k >= int64_t(entries_.size() - head_)) return nullptr;
    return &entries_[head_ + size_t(k)];
}

void SRTConnection::recycle(Entry& gone) {
    constexpr size_t spareLimit = 1024;  // about 1.4 MB of packets at most
    // Buffers are kept for makePacket to reuse, which saves an allocation per packet.
    if (spare_.size() < spareLimit && gone.packet.capacity() > 0) spare_.push_back(std::move(gone.packet));
    gone.packet = {};
}

int64_t SRTConnection::latencyMs() const {
    std::lock_guard guard(lock_);
    return stats_.latencyMs.value_or(endpoint_.latencyMs);
}

void SRTConnection::accept(SRT::Bytes bytes) {
    // Bytes that arrive while no receiver is connected are dropped and not saved up, so a new
    // receiver starts with live data.
    if (stage_.kind != SRTConnectionState::Kind::connected || bytes.empty()) return;
    // Bytes are packed into full payloads, as a live sender does: an access unit's last packet
    // waits for the next unit's first bytes (see `packWaiting`), so a low bit rate does not
    // cost a datagram, an acknowledgement and a loss chance per access unit. A packet is
    // stamped when it is made, so the wait takes nothing from the receiver's latency budget
    // for retransmissions.
    const int64_t now = clock_.now();
    if (waiting_.empty()) waitingSinceNs_ = now;
    addPending(int64_t(bytes.size()));
    waiting_.insert(waiting_.end(), bytes.begin(), bytes.end());
    size_t packed = 0;
    // Cuts off full payloads only: two and a half payloads make two packets and leave half of one
    // waiting. The consumed bytes are erased once, after the loop.
    while (waiting_.size() - packed >= payloadSize) {
        makePacket(packed, payloadSize, now);
        packed += payloadSize;
        // The rest belongs to the bytes that have just come, so its wait starts now.
        waitingSinceNs_ = now;
    }
    waiting_.erase(waiting_.begin(), waiting_.begin() + ptrdiff_t(packed));
    pump();
}

void SRTConnection::packWaiting(int64_t now, bool always) {
    if (waiting_.empty()) return;
    // A third of the latency: the rest stays for retransmissions.
    if (!always && now - waitingSinceNs_ < latencyMs() * 1'000'000 / 3) return;
    makePacket(0, waiting_.size(), now);
    waiting_.clear();
}

// Builds one packet from a stretch of waiting_ and appends it to the buffer; the caller removes
// those bytes from waiting_. The payload is stored encrypted, so a retransmission sends the same
// bytes without running the cipher again.
void SRTConnection::makePacket(size_t offset, size_t length, int64_t timeNs) {
    const uint32_t sequence = nextSequence_;
    Entry entry;
    if (!spare_.empty()) {
        entry.packet = std::move(spare_.back());
        spare_.pop_back();
    }
    entry.packet.resize(headerSize + length);
    uint8_t* packet = entry.packet.data();
    std::memcpy(packet + headerSize, waiting_.data() + offset, length);
    // The cipher works in place and depends on the sequence number, so it must get the same one
    // that goes into the header.
    if (crypto_ && !crypto_->crypt(std::span<uint8_t>(packet + headerSize, length), sequence)) {
        // The cipher failed: what it left is not the payload, so it must never go out.
        recycle(entry);
        std::lock_guard guard(lock_);
        // accept has counted this payload as pending, so it is taken back here. The sequence
        // number has not moved on, so the receiver sees no gap.
        pendingBytes_ = std::max<int64_t>(0, pendingBytes_ - int64_t(length));
        stats_.packetsDropped += 1;
        return;
    }
    putBE(packet, sequence);
    putBE(packet + 4, soloPacket | (crypto_ ? evenKey : 0) | nextMessage_);
    putBE(packet + 8, uint32_t((timeNs - startNs_) / 1000));
    putBE(packet + 12, peerSocketID_);
    entry.originNs = timeNs;
    entries_.push_back(std::move(entry));
    nextSequence_ = (sequence + 1) & sequenceMask;
    nextMessage_ = messageAfter(nextMessage_);
    // The payload was counted in accept; only the header is new.
    addPending(int64_t(headerSize));
}

void SRTConnection::retransmitUnanswered(int64_t now) {
    // A receiver learns of a loss from the packets after it; when none follow (the stream
    // paused or ended), nobody reports the last packets lost. After a retransmission time-out
    // without a new packet, every packet still unacknowledged goes again.
    if (SRT::sequenceDistance(baseSequence_, nextNew_) <= 0) return;
    // Two round trips and four report steps: with a round trip of 100 ms and steps of 10 ms that
    // is 240 ms.
    const auto timeout = int64_t(rttUs_ * 2'000 + 4 * reportStepNs);
    // Measured from the last such round as well, so the same packets are not queued again on every
    // tick.
    if (now - lastNewSentNs_ < timeout || now - lastUnansweredNs_ < timeout) return;
    lastUnansweredNs_ = now;
    const int64_t sent = std::min<int64_t>(SRT::sequenceDistance(baseSequence_, nextNew_), int64_t(maximumLossWalk));
    int64_t queuedBytes = 0;
    for (int64_t k = 0; k < sent; ++k) {
        const uint32_t sequence = (baseSequence_ + uint32_t(k)) & sequenceMask;
        // A packet is queued once at most, or its bytes would count twice as pending.
        if (retransmitQueued_.contains(sequence)) continue;
        retransmitQueue_.push_back(sequence);
        retransmitQueued_.insert(sequence);
        queuedBytes += int64_t(entries_[head_ + size_t(k)].packet.size());
    }
    addPending(queuedBytes);
}

void SRTConnection::pump() {
    if (stage_.kind != SRTConnectionState::Kind::connected) return;
    const int64_t now = clock_.now();
    // The budget is in bytes: 8,000,000 bits per second over 10 ms add 10,000. The cap below keeps
    // a long pause from building up a large burst.
    if (now > lastRefillNs_) tokens_ += maxBitrate_ * 0.125 * double(now - lastRefillNs_) / 1e9;
    tokens_ = std::min(tokens_, burstBytes);
    lastRefillNs_ = now;

    // Any positive budget lets a whole packet go, and the overdraft is paid off first: 200 left
    // and a packet of 1,000 bytes give minus 800, so sending stops until the budget has grown past
    // zero.
    while (tokens_ > 0) {
        // Lost packets go before new ones, as their time at the receiver runs out sooner.
        if (!retransmitQueue_.empty()) {
            const uint32_t sequence = retransmitQueue_.front();
            retransmitQueue_.pop_front();
            retransmitQueued_.erase(sequence);
            Entry* lost = entry(sequence);
            if (!lost) continue;
            const int64_t size = int64_t(lost->packet.size());
            addPending(-size);
            // A report sent before the retransmission arrived comes back within a round trip and
            // the receiver's reporting step (10 ms): it asks for nothing new.
            if (lost->resentNs != 0 && double(now - lost->resentNs) <= rttUs_ * 1000 + reportStepNs) continue;
            lost->packet[4] |= retransmittedFlag;
            const bool ok = transmit(lost->packet);
            // A failed send may have ended the receiver, and the buffer with it.
            if (stage_.kind != SRTConnectionState::Kind::connected) return;
            // The flag marks this one transmission; the stored packet goes back to its plain form.
            lost->packet[4] &= uint8_t(~retransmittedFlag);
            if (!ok) {
                // Goes back to the front with its bytes counted again, so the next call starts
                // with it.
                retransmitQueue_.push_front(sequence);
                retransmitQueued_.insert(sequence);
                addPending(size);
                return;
            }
            lost->resentNs = now;
            tokens_ -= double(size);
            std::lock_guard guard(lock_);
            stats_.packetsRetransmitted += 1;
            stats_.bytesSent += uint64_t(size);
            continue;
        }
        Entry* next = entry(nextNew_);
        if (!next) return;
        const int64_t size = int64_t(next->packet.size());
        const bool ok = transmit(next->packet);
        // nextNew_ has not moved, so a packet that could not be sent is tried again first. After a
        // lost receiver the entry no longer exists and must not be touched.
        if (stage_.kind != SRTConnectionState::Kind::connected || !ok) return;
        nextNew_ = (nextNew_ + 1) & sequenceMask;
        lastNewSentNs_ = now;
        tokens_ -= double(size);
        std::lock_guard guard(lock_);
        // The packet stops counting as pending once sent but stays buffered, in case the receiver
        // reports it lost.
        pendingBytes_ = std::max<int64_t>(0, pendingBytes_ - size);
        stats_.packetsSent += 1;
        stats_.bytesSent += uint64_t(size);
    }
}

void SRTConnection::ackReceived(const SRT::ControlHeader& ack) {
    if (stage_.kind != SRTConnectionState::Kind::connected) return;
    const auto acknowledged = SRT::beUInt32(ack.contents, 0);
    if (!acknowledged) return;
    // Only a longer acknowledgement carries the round trip, in microseconds. Zero or values of ten
    // seconds and more are ignored, since this number drives the time-outs.
    if (const auto rtt = SRT::beUInt32(ack.contents, 4); rtt && ack.contents.size() >= 12 && *rtt >= 1 && *rtt <= 9'999'999) {
        rttUs_ = double(*rtt);
        std::lock_guard guard(lock_);
        stats_.roundTripMs = double(*rtt) / 1000;
    }
    const uint32_t upTo = *acknowledged & sequenceMask;
    if (ack.typeSpecific != 0) {
        // A receiver sends a full acknowledgement every 10 ms in which it got new packets, so a
        // low, evenly paced stream is acknowledged for almost every packet. Its ACKACK serves
        // the receiver's round-trip time and keeps it from repeating an acknowledgement: so one
        // that acknowledges more than the last is answered at most every `ackAckIntervalNs`
        // (the round trip stays fresh), and one that acknowledges nothing new is a repeat,
        // always answered so the receiver stops repeating it.
        const int64_t now = clock_.now();
        const bool repeat = heardFullAck_ && SRT::sequenceDistance(fullAckedUpTo_, upTo) <= 0;
        if (!heardFullAck_ || SRT::sequenceDistance(fullAckedUpTo_, upTo) > 0) fullAckedUpTo_ = upTo;
        heardFullAck_ = true;
        if (repeat || lastAckAckNs_ == 0 || now - lastAckAckNs_ >= ackAckIntervalNs) {
            lastAckAckNs_ = now;
            sendControl(SRT::ControlType::ackAck, ack.typeSpecific, peerSocketID_);
            if (stage_.kind != SRTConnectionState::Kind::connected) return;
        }
    }
    const int64_t count = SRT::sequenceDistance(baseSequence_, upTo);
    // The acknowledged number is the first one still missing: with a base of 100, an
    // acknowledgement of 103 frees 100 to 102. One beyond what was sent is ignored, or it would
    // free packets that never went out.
    if (count > 0 && SRT::sequenceDistance(upTo, nextNew_) >= 0) removeFront(count);
}

void SRTConnection::nakReceived(SRT::ByteView body) {
    if (stage_.kind != SRTConnectionState::Kind::connected) return;
    const int64_t sentCount = SRT::sequenceDistance(baseSequence_, nextNew_);
    int64_t walked = 0;
    int64_t queuedBytes = 0;
    for (const SRT::LossRange& range : SRT::lossList(body)) {
        // The limit counts every number walked, also those skipped below, so a report with huge
        // ranges can't hold up the queue.
        for (int64_t value = range.first; value <= range.last && walked < int64_t(maximumLossWalk); ++value, ++walked) {
            const uint32_t sequence = uint32_t(value) & sequenceMask;
            const int64_t k = SRT::sequenceDistance(baseSequence_, sequence);
            // Skips what is no longer buffered, was never sent or is queued already.
            if (k < 0 || k >= sentCount || retransmitQueued_.contains(sequence)) continue;
            retransmitQueue_.push_back(sequence);
            retransmitQueued_.insert(sequence);
            queuedBytes += int64_t(entries_[head_ + size_t(k)].packet.size());
        }
        if (walked >= int64_t(maximumLossWalk)) break;
    }
    std::lock_guard guard(lock_);
    pendingBytes_ += queuedBytes;
    stats_.packetsReportedLost += walked;
}

// Removes up to count of the oldest packets and returns how many of them were never sent. With a
// base of 100, five packets and 103 next to send, removing four takes 100 to 103 and returns 1;
// the base and the next to send both become 104.
int64_t SRTConnection::removeFront(int64_t count) {
    const int64_t live = int64_t(entries_.size() - head_);
    const int64_t n = std::min(count, live);
    if (n <= 0) return 0;
    int64_t total = 0;
    if (!retransmitQueue_.empty()) {
        // Runs while the base and the packets are still in place, since both the index and the
        // size come from them. Queued retransmissions count as pending, so their sizes are taken
        // off.
        std::erase_if(retransmitQueue_, [&](uint32_t sequence) {
            const int64_t k = SRT::sequenceDistance(baseSequence_, sequence);
            if (k < 0 || k >= n) return false;
            total += int64_t(entries_[head_ + size_t(k)].packet.size());
            retransmitQueued_.erase(sequence);
            return true;
        });
    }
    const int64_t sentCount = std::clamp<int64_t>(SRT::sequenceDistance(baseSequence_, nextNew_), 0, live);
    int64_t neverSent = 0;
    for (int64_t k = 0; k < n; ++k) {
        Entry& gone = entries_[head_ + size_t(k)];
        // Sent packets left the pending count when they went out, so only unsent ones are
        // subtracted here.
        if (k >= sentCount) {
            total += int64_t(gone.packet.size());
            ++neverSent;
        }
        recycle(gone);
    }
    head_ += size_t(n);
    baseSequence_ = (baseSequence_ + uint32_t(n)) & sequenceMask;
    if (SRT::sequenceDistance(baseSequence_, nextNew_) < 0) nextNew_ = baseSequence_;
    addPending(-total);
    // Removed entries stay as empty slots until they are over 4096 and more than half of the list,
    // so the costly move of the rest is rare.
    if (head_ > 4096 && head_ > entries_.size() / 2) {
        entries_.erase(entries_.begin(), entries_.begin() + ptrdiff_t(head_));
        head_ = 0;
    }
    return neverSent;
}

void SRTConnection::dropExpired(int64_t now) {
    int64_t latency = endpoint_.latencyMs;
    {
        std::lock_guard guard(lock_);
        if (stats_.latencyMs) latency = *stats_.latencyMs;
    }
    // Twice the round trip plus one and a quarter latencies, but at least a second: 100 ms and
    // 2,000 ms give 2,700 ms, while 100 ms and 120 ms give 350 and so 1,000.
    const double limitMs = std::max(rttUs_ / 500 + double(latency) * 1.25, 1000.0);
    const int64_t limitNs = int64_t(limitMs * 1e6);
    int64_t count = 0;
    // Packets are appended in the order they are made, so the first one young enough ends the
    // search.
    for (size_t k = head_; k < entries_.size() && now - entries_[k].originNs > limitNs; ++k) ++count;
    if (count == 0) return;
    const int64_t neverSent = removeFront(count);
    if (neverSent > 0) {
        std::lock_guard guard(lock_);
        // Expired packets that were sent at least once do not count as dropped.
        stats_.packetsDropped += neverSent;
    }
}

void SRTConnection::resetSendBuffer(uint32_t initialSequence) {
    for (size_t k = head_; k < entries_.size(); ++k) recycle(entries_[k]);
    entries_.clear();
    head_ = 0;
    retransmitQueue_.clear();
    retransmitQueued_.clear();
    // Equal positions mean an empty buffer: nothing unacknowledged and nothing left to send.
    baseSequence_ = nextSequence_ = nextNew_ = initialSequence & sequenceMask;
    nextMessage_ = 1;
    lastAckAckNs_ = 0;
    heardFullAck_ = false;
    // Bytes not yet packed go too, so the pending count below can simply become zero.
    waiting_.clear();
    std::lock_guard guard(lock_);
    pendingBytes_ = 0;
}

}  // namespace velmorant
