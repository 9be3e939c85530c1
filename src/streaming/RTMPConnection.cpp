/*
 * Runs an RTMP publishing session from the URL to the media, over a transport it is given. Public
 * calls and transport reports become tasks on one serial queue, where the stages advance:
 * connecting, handshaking, connected, publishing. Received bytes first fill the handshake buffer,
 * then go through the chunk reader to the command handler, whose answers trigger the next request:
 * connect, createStream, publish. Each step up to publishing runs under a time-out, and media is
 * dropped unless the stage is publishing. The state and byte counters that other threads may read
 * are kept under a lock.
 */
#include "streaming/RTMPConnection.h"

#include <cmath>
#include <memory>
#include <random>

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/rand.h>

#include "diagnostics/AppLog.h"
#include "streaming/RTMPError.h"

namespace velmorant {

namespace {

// Chunk stream ids of the messages this connection sends.
constexpr uint32_t controlStream = 2;
constexpr uint32_t commandStream = 3;
constexpr uint32_t audioStream = 4;
// Carries the publish command and the metadata, both on the message stream the server assigned.
constexpr uint32_t publishStream = 5;
constexpr uint32_t videoStream = 6;

constexpr size_t handshakeReplySize = 1 + 2 * RTMPConnection::handshakeSize;  // S0, S1, S2
constexpr int64_t nanosPerSecond = 1'000'000'000;
constexpr const char* ellipsis = "\u2026";

// Callers check for at least four bytes first; nothing is checked here.
uint32_t readBE32(const Bytes& bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

Bytes be32Payload(uint32_t value) {
    const auto bytes = bigEndianBytes(value);
    return Bytes(bytes.begin(), bytes.end());
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lowercased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// The text value of a key of an object, or empty.
std::string textEntry(const AMF0Value& object, std::string_view key) {
    const AMF0Value* value = object[key];
    return value && value->isString() ? value->stringValue() : std::string();
}

// The connect line shows only the app's first part: the rest may carry a stream key.
std::string appForLog(const std::string& app) {
    // Empty leading parts are skipped: both live/abc and /live/abc show as live/…, while a plain
    // live is shown whole.
    size_t start = 0;
    std::string first;
    while (start <= app.size()) {
        const size_t slash = app.find('/', start);
        first = app.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!first.empty() || slash == std::string::npos) break;
        start = slash + 1;
    }
    return first + (app.find('/') != std::string::npos ? std::string("/") + ellipsis : std::string());
}

void log(LogLevel level, std::string message) {
    AppLog::shared().log(level, LogCategory::app, [&] { return std::move(message); });
}

}  // namespace

std::string_view RTMPConnectionState::caseName() const {
    switch (kind) {
    case Kind::failed: return "failed";
    case Kind::idle: return "idle";
    case Kind::connecting: return "connecting";
    case Kind::handshaking: return "handshaking";
    case Kind::connected: return "connected";
    case Kind::publishing: return "publishing";
    case Kind::closed: return "closed";
    }
    return {};
}

std::string RTMPConnectionState::description() const {
    return kind == Kind::failed ? "failed(" + text + ")" : std::string(caseName());
}

RTMPConnection::RTMPConnection(std::shared_ptr<StreamTransport> transport, HostClock& clock)
    : transport_(std::move(transport)), queue_(queueLabel, SerialQueue::Priority::userInitiated, clock) {}

RTMPConnection::~RTMPConnection() { shutdown(); }

void RTMPConnection::shutdown() {
    // The destructor calls this too, so a second call must do nothing.
    if (shutDown_.exchange(true)) return;
    // Listeners go first, so that the transport's closing reports queue no more work for this
    // object.
    receiveConnection_.disconnect();
    transportStateConnection_.disconnect();
    transport_->shutdown();
    // Runs on the queue because the time-out generation is touched only there; a time-out still
    // waiting then finds itself outdated.
    queue_.sync([this] { cancelTimeout(); });
    stateChanged_.disconnectAll();
}

Connection RTMPConnection::connectStateChange(std::function<void(const RTMPConnectionState&)> listener) {
    return stateChanged_.connect(std::move(listener));
}

RTMPConnectionState RTMPConnection::state() const {
    // Other threads read this locked copy, while tasks on the queue use stage_ without the lock.
    std::lock_guard guard(lock_);
    return state_;
}

// Bytes handed to the transport whose completion has not run yet; a growing number means the
// network is slower than the media.
int64_t RTMPConnection::pendingBytes() const {
    std::lock_guard guard(lock_);
    return pendingBytes_;
}

// Counts handshake bytes and chunk headers as well as payloads.
uint64_t RTMPConnection::bytesSent() const {
    std::lock_guard guard(lock_);
    return bytesSent_;
}

// Splits the URL with libcurl and fills in what the scheme implies: rtmp gives port 1935, rtmps
// gives 443 and TLS. A path of /live/ gives the app live; a URL without a path is refused, as
// there would be no app to connect to.
std::optional<RTMPURL> RTMPConnection::parse(std::string_view text) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url) return std::nullopt;
    // libcurl needs a terminated string, which a string_view does not promise.
    const std::string owned(text);
    // The flag makes libcurl parse schemes it may have no support for; the scheme test below
    // decides which are accepted.
    if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    // Copies the part out and frees libcurl's string. A part the URL lacks comes back as nullopt.
    const auto part = [&](CURLUPart which, unsigned flags = 0) -> std::optional<std::string> {
        char* value = nullptr;
        if (curl_url_get(url.get(), which, &value, flags) != CURLUE_OK || !value) return std::nullopt;
        std::string out(value);
        curl_free(value);
        return out;
    };
    RTMPURL result;
    const auto scheme = part(CURLUPART_SCHEME);
    auto host = part(CURLUPART_HOST);
    if (!scheme || !host || host->empty()) return std::nullopt;
    const std::string lowerScheme = lowercased(*scheme);
    if (lowerScheme == "rtmp") result.port = 1935;
    else if (lowerScheme == "rtmps") result.port = 443, result.tls = true;
    else return std::nullopt;
    // Without a flag asking for defaults, libcurl gives a port only when the URL names one, so
    // otherwise the scheme's port stands.
    if (const auto port = part(CURLUPART_PORT)) {
        char* end = nullptr;
        const long value = std::strtol(port->c_str(), &end, 10);
        if (port->empty() || *end != '\0' || value < 1 || value > 65535) return std::nullopt;
        result.port = int(value);
    }
    // libcurl returns an IPv6 host in its brackets, but the transport is given the bare address:
    // [::1] becomes ::1.
    if (host->size() > 2 && host->front() == '[' && host->back() == ']') *host = host->substr(1, host->size() - 2);
    std::string path = part(CURLUPART_PATH, CURLU_URLDECODE).value_or("");
    if (path.starts_with('/')) path.erase(0, 1);
    if (path.ends_with('/')) path.pop_back();
    if (path.empty()) return std::nullopt;
    result.host = *host;
    result.app = path;
    // The port is written out even when the URL left it to the scheme.
    result.tcUrl = fmt::format("{}://{}:{}/{}", lowerScheme, result.host, result.port, result.app);
    return result;
}

void RTMPConnection::connect(std::string url, std::string streamKey) {
    queue_.async([this, url = std::move(url), streamKey = std::move(streamKey)]() mutable {
        start(std::move(url), std::move(streamKey));
    });
}

void RTMPConnection::start(std::string url, std::string streamKey) {
    // No later stage leads back to idle, so an object connects once, and a new attempt needs a new
    // connection.
    if (shutDown_ || stage_.kind != RTMPConnectionState::Kind::idle) return;
    const auto parsed = parse(url);
    if (!parsed) {
        setState(RTMPConnectionState::failed(RTMPError::badURL(url).message()));
        return;
    }
    app_ = parsed->app;
    tcUrl_ = parsed->tcUrl;
    // Set before the first log line that passes through redacted, which can hide only a key it
    // already knows.
    streamKey_ = std::move(streamKey);
    handshakeBuffer_.clear();
    // The listener runs on the transport's thread, and the task runs later on the queue, so the
    // task carries its own copy of the bytes.
    receiveConnection_ = transport_->connectReceive([this](ByteView bytes) {
        queue_.async([this, bytes = Bytes(bytes.begin(), bytes.end())]() mutable { onReceive(std::move(bytes)); });
    });
    transportStateConnection_ = transport_->connectStateChange([this](const StreamTransportState& state) {
        queue_.async([this, state] { onTransportState(state); });
    });
    setState(RTMPConnectionState::make(RTMPConnectionState::Kind::connecting));
    // Two seconds longer than the 10 that NWStreamTransport allows itself, so that its own, more
    // exact failure can arrive first.
    arm(12, "connection");
    log(LogLevel::notice, redacted(fmt::format("RTMP connecting to {}://{}:{}/{} ({})", parsed->tls ? "rtmps" : "rtmp",
                                               parsed->host, parsed->port, appForLog(app_),
                                               parsed->tls ? "TLS" : "plain")));
    // Comes last, because the transport may report a state from within this call and the listeners
    // must already be in place.
    transport_->connect(parsed->host, parsed->port, parsed->tls);
}

void RTMPConnection::onTransportState(const StreamTransportState& state) {
    using Kind = RTMPConnectionState::Kind;
    log(LogLevel::debug, redacted("RTMP transport " + state.description() + " (stage " + stage_.description() + ")"));
    switch (state.kind) {
    case StreamTransportState::Kind::idle:
    case StreamTransportState::Kind::connecting: break;
    case StreamTransportState::Kind::ready: {
        // A ready report that arrives after a close or a failure must not restart the handshake.
        if (stage_.kind != Kind::connecting) break;
        setState(RTMPConnectionState::make(Kind::handshaking));
        arm(10, "handshake");
        // C1: time 0, the zero field, then random bytes.
        c1_.assign(handshakeSize, 0);
        // RAND_bytes returns 1 only on success; otherwise the system's random device fills the
        // same bytes. The first eight stay zero either way.
        if (RAND_bytes(c1_.data() + 8, handshakeSize - 8) != 1) {
            std::random_device random;
            for (size_t i = 8; i < c1_.size(); ++i) c1_[i] = uint8_t(random());
        }
        Bytes c0c1;
        c0c1.reserve(1 + c1_.size());
        // C0, the protocol version 3, goes out in one send with C1.
        c0c1.push_back(0x03);
        c0c1.insert(c0c1.end(), c1_.begin(), c1_.end());
        sendBytes(std::move(c0c1));
        break;
    }
    case StreamTransportState::Kind::cancelled:
        // After close the stage is already closed when this report arrives, so listeners hear of
        // it once.
        if (stage_.kind != Kind::closed && stage_.kind != Kind::failed) setState(RTMPConnectionState::make(Kind::closed));
        break;
    case StreamTransportState::Kind::failed:
        // A connection that has already failed (a send error, a time-out) has told its loss.
        if (stage_.kind != Kind::closed && stage_.kind != Kind::failed) fail(state.text);
        break;
    }
}

// Gathers the server's handshake reply, which may come in pieces of any size, then answers it and
// sends the connect command. In every other stage the bytes go straight to the message reader.
void RTMPConnection::onReceive(Bytes bytes) {
    if (stage_.kind != RTMPConnectionState::Kind::handshaking) {
        handleMessages(bytes);
        return;
    }
    handshakeBuffer_.insert(handshakeBuffer_.end(), bytes.begin(), bytes.end());
    log(LogLevel::debug, fmt::format("RTMP handshake buffer {}", handshakeBuffer_.size()));
    if (handshakeBuffer_.size() < handshakeReplySize) return;
    if (handshakeBuffer_[0] != 0x03) {
        fail(RTMPError::handshakeFailed().message());
        return;
    }
    Bytes s1(handshakeBuffer_.begin() + 1, handshakeBuffer_.begin() + 1 + handshakeSize);
    // The server may send messages right behind S2. They are kept here and must not be lost, or
    // the chunk stream would start in the middle.
    const Bytes rest(handshakeBuffer_.begin() + ptrdiff_t(handshakeReplySize), handshakeBuffer_.end());
    handshakeBuffer_ = {};
    sendBytes(std::move(s1));  // C2 echoes S1
    setState(RTMPConnectionState::make(RTMPConnectionState::Kind::connected));
    // Raised before the message announcing it is cut, which does no harm: its payload of 4 bytes
    // fits in one chunk at either size.
    writer_.chunkSize = chunkSizeAfterHandshake;
    sendMessage(controlStream, RTMPMessageType::setChunkSize, 0, 0, be32Payload(chunkSizeAfterHandshake));
    // The connect command is transaction 1 and createStream is 2; handleCommand tells their
    // results apart by these numbers.
    transactionID_ = 1;
    // Each time-out is armed before its request goes out, so the answer (or a clock that moves
    // on as soon as the request is seen) always finds the time-out standing.
    arm(10, "connect response");
    sendCommand(commandStream, 0,
                {AMF0Value::string("connect"), AMF0Value::number(transactionID_),
                 AMF0Value::object({{"app", AMF0Value::string(app_)},
                                    {"type", AMF0Value::string("nonprivate")},
                                    {"flashVer", AMF0Value::string(flashVersion)},
                                    {"tcUrl", AMF0Value::string(tcUrl_)}})});
    // Read only after connect has been sent and the stage is connected, so an answer in these
    // bytes finds everything ready.
    if (!rest.empty()) handleMessages(rest);
}

void RTMPConnection::handleMessages(ByteView bytes) {
    const auto messages = reader_.feed(bytes);
    // Messages completed by the same feed that broke the limit are dropped with the connection.
    if (reader_.failure()) {
        if (stage_.kind != RTMPConnectionState::Kind::failed) fail(RTMPError::transport(*reader_.failure()).message());
        return;
    }
    std::string types;
    for (const auto& message : messages) types += (types.empty() ? "" : ",") + std::to_string(message.type);
    log(LogLevel::debug, fmt::format("RTMP rx {} bytes \u2192 {} msgs [{}]", bytes.size(), messages.size(), types));
    for (const auto& message : messages) handleMessage(message);
    // With a window of 2,500,000 and the last acknowledgement at 1,000,000, the next goes out once
    // 3,500,000 bytes have come in. Handshake bytes are not counted, as the reader never sees
    // them.
    if (reader_.bytesReceived() - lastAckSent_ >= windowAckSize_) {
        lastAckSent_ = reader_.bytesReceived();
        // The field has 32 bits, so the count wraps around after 4 GiB.
        sendMessage(controlStream, RTMPMessageType::acknowledgement, 0, 0, be32Payload(uint32_t(lastAckSent_)));
    }
}

void RTMPConnection::handleMessage(const RTMPChunkReader::Message& message) {
    const Bytes& payload = message.payload;
    switch (RTMPMessageType(message.type)) {
    case RTMPMessageType::setChunkSize:
        // The reader has applied it already, to the chunks after it; this keeps the two equal.
        if (payload.size() >= 4) reader_.chunkSize = RTMPChunkReader::clampedChunkSize(readBE32(payload));
        break;
    case RTMPMessageType::userControl:
        // Event 6 is a ping request; the answer is event 7 with the same four bytes of time. 00 06
        // 00 00 03 E8 is answered by 00 07 00 00 03 E8.
        if (payload.size() >= 6 && payload[0] == 0x00 && payload[1] == 0x06) {
            Bytes pong{0x00, 0x07};
            pong.insert(pong.end(), payload.begin() + 2, payload.begin() + 6);
            sendMessage(controlStream, RTMPMessageType::userControl, 0, 0, std::move(pong));
        }
        break;
    case RTMPMessageType::windowAcknowledgementSize:
        if (payload.size() >= 4) windowAckSize_ = readBE32(payload);
        break;
    case RTMPMessageType::setPeerBandwidth:
        // The announced bandwidth is not read; the answer states the window currently in use.
        sendMessage(controlStream, RTMPMessageType::windowAcknowledgementSize, 0, 0,
                    be32Payload(uint32_t(windowAckSize_)));
        break;
    case RTMPMessageType::commandAMF0: handleCommand(AMF0::decode(payload)); break;
    default: break;
    }
}

void RTMPConnection::handleCommand(const std::vector<AMF0Value>& values) {
    if (values.empty() || !values[0].isString()) return;
    const std::string& name = values[0].stringValue();
    log(LogLevel::debug, redacted("RTMP rx " + name + " " +
                                  (values.size() >= 2 ? values[1] : AMF0Value::null()).description()));
    // Values come in the order name, transaction, command object, information; shorter commands
    // have no information.
    const AMF0Value* info = values.size() >= 4 ? &values[3] : nullptr;
    if (name == "_result") {
        if (values.size() < 2 || !values[1].isNumber()) return;
        const double transaction = values[1].numberValue();
        if (transaction == 1) {
            const std::string code = info ? textEntry(*info, "code") : std::string();
            // Only a code that is present and does not end in Success refuses the connection. A
            // reply without a code counts as accepted.
            if (!code.empty() && !code.ends_with("Success")) {
                failRejected(code);
                return;
            }
            transactionID_ = 2;
            arm(10, "createStream");
            sendCommand(commandStream, 0,
                        {AMF0Value::string("createStream"), AMF0Value::number(transactionID_), AMF0Value::null()});
        } else if (transaction == 2) {
            // Stream 1 is assumed when the reply has no usable number. The range is checked before
            // the cast, because converting a double outside uint32_t is undefined in C++.
            uint32_t id = 1;
            if (info && info->isNumber()) {
                const double value = info->numberValue();
                if (std::isfinite(value) && value >= 0 && value < 4294967296.0) id = uint32_t(value);
            }
            streamID_ = id;
            arm(10, "publish");
            // Transaction 0 asks for no _result: the outcome of publish arrives as an onStatus
            // command.
            sendCommand(publishStream, streamID_,
                        {AMF0Value::string("publish"), AMF0Value::number(0), AMF0Value::null(),
                         AMF0Value::string(streamKey_), AMF0Value::string("live")});
            log(LogLevel::notice, fmt::format("RTMP publish on stream {} (key hidden)", streamID_));
        }
    } else if (name == "_error") {
        const AMF0Value* description = info ? (*info)["description"] : nullptr;
        failRejected(description && description->isString() ? description->stringValue() : "error");
    } else if (name == "onStatus") {
        if (!info || (info->kind() != AMF0Value::Kind::object && info->kind() != AMF0Value::Kind::ecmaArray)) return;
        const std::string code = textEntry(*info, "code");
        const std::string level = textEntry(*info, "level");
        // The one status that opens the way for media; the set-up time-out has then done its work.
        // Other statuses matter only when their level is error.
        if (code == "NetStream.Publish.Start") {
            cancelTimeout();
            setState(RTMPConnectionState::make(RTMPConnectionState::Kind::publishing));
            log(LogLevel::notice, "RTMP publishing");
        } else if (level == "error") {
            const AMF0Value* description = (*info)["description"];
            failRejected(description && description->isString() ? description->stringValue() : code);
        }
    }
}

void RTMPConnection::close() {
    queue_.async([this] {
        cancelTimeout();
        transport_->cancel();
        // A failed stage is kept, so that closing afterwards does not wipe out the reason.
        if (stage_.kind != RTMPConnectionState::Kind::failed)
            setState(RTMPConnectionState::make(RTMPConnectionState::Kind::closed));
    });
}

void RTMPConnection::sendMetadata(Bytes payload) {
    queue_.async([this, payload = std::move(payload)]() mutable {
        sendMedia(publishStream, RTMPMessageType::dataAMF0, 0, std::move(payload));
    });
}

void RTMPConnection::sendVideo(Bytes body, uint32_t timestampMs) {
    queue_.async([this, body = std::move(body), timestampMs]() mutable {
        sendMedia(videoStream, RTMPMessageType::video, timestampMs, std::move(body));
    });
}

void RTMPConnection::sendAudio(Bytes body, uint32_t timestampMs) {
    queue_.async([this, body = std::move(body), timestampMs]() mutable {
        sendMedia(audioStream, RTMPMessageType::audio, timestampMs, std::move(body));
    });
}

void RTMPConnection::sendMedia(uint32_t csid, RTMPMessageType type, uint32_t timestamp, Bytes payload) {
    // Tested on the queue when the task runs, not when the caller sends, so media queued before a
    // loss is dropped after it.
    if (stage_.kind != RTMPConnectionState::Kind::publishing) return;
    sendMessage(csid, type, timestamp, streamID_, std::move(payload));
}

void RTMPConnection::sendMessage(uint32_t csid, RTMPMessageType type, uint32_t timestamp, uint32_t streamID,
                                 Bytes payload) {
    // Everything but the raw handshake is cut into chunks here, on the queue, so the chunks of two
    // messages are never mixed.
    sendBytes(writer_.chunks(RTMPMessage{csid, type, timestamp, streamID, std::move(payload)}));
}

void RTMPConnection::sendCommand(uint32_t csid, uint32_t streamID, const std::vector<AMF0Value>& values) {
    sendMessage(csid, RTMPMessageType::commandAMF0, 0, streamID, AMF0::encode(values));
}

void RTMPConnection::sendBytes(Bytes bytes) {
    const int64_t count = int64_t(bytes.size());
    {
        std::lock_guard guard(lock_);
        // Counted before the send, since the completion may run inside it and subtract the same
        // number. The lock is released first for the same reason: the completion takes it too.
        pendingBytes_ += count;
    }
    // The transport completes every send by the time its shutdown returns, which
    // `shutdown()` waits for before this connection can go.
    transport_->send(std::move(bytes), [this, count](std::optional<StreamTransportError> error) {
        {
            std::lock_guard guard(lock_);
            pendingBytes_ -= count;
            bytesSent_ += uint64_t(count);
        }
        if (!error) return;
        // Moves to the queue, where stage_ may be read. Before publishing the error is left to the
        // transport's state report or the standing time-out.
        queue_.async([this, text = error->description] {
            if (stage_.kind == RTMPConnectionState::Kind::publishing) fail(text);
        });
    });
}

void RTMPConnection::arm(int seconds, std::string what) {
    // Each arming outdates the one before, so one time-out stands at a time. If the handshake was
    // armed as 2 and connect as 3, the task holding 2 finds 3 and returns.
    const uint64_t generation = ++timeoutGeneration_;
    queue_.asyncAfter(seconds * nanosPerSecond, [this, generation, what = std::move(what)] {
        if (generation != timeoutGeneration_) return;
        if (stage_.kind == RTMPConnectionState::Kind::publishing) return;
        fail(RTMPError::timeout(what).message());
    });
}

// The waiting task is not removed; it still runs, sees another generation and does nothing.
void RTMPConnection::cancelTimeout() { ++timeoutGeneration_; }

void RTMPConnection::fail(const std::string& text) {
    // One loss, one report: whatever notices it second changes nothing.
    if (stage_.kind == RTMPConnectionState::Kind::failed) return;
    cancelTimeout();
    log(LogLevel::error, redacted("RTMP: " + text));
    // The transport is cancelled before anyone hears of the failure, so whoever reacts to it
    // (a reconnect, a test) never finds the old socket still open.
    transport_->cancel();
    setState(RTMPConnectionState::failed(text));
}

// The server's text may repeat the stream key, so it is redacted before it becomes the failure
// that listeners receive.
void RTMPConnection::failRejected(const std::string& said) { fail(RTMPError::rejected(redacted(said)).message()); }

void RTMPConnection::setState(RTMPConnectionState state) {
    {
        // The lock covers only the copy. A listener called below can then ask for state without
        // blocking and already gets the new value.
        std::lock_guard guard(lock_);
        state_ = state;
    }
    stage_ = state;
    log(LogLevel::debug, redacted("RTMP state \u2192 " + state.description()));
    stateChanged_.emit(state);
}

std::string RTMPConnection::redacted(std::string text) const {
    // An empty key would match at every position, and the loop below would never end.
    if (streamKey_.empty()) return text;
    // The ellipsis takes 3 bytes in UTF-8, so the search goes on right behind the one just put in.
    for (size_t at = text.find(streamKey_); at != std::string::npos; at = text.find(streamKey_, at + 3))
        text.replace(at, streamKey_.size(), ellipsis);
    return text;
}

}  // namespace velmorant
