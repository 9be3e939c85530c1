#include "streaming/EncodedStreamingService.h"

#include <algorithm>
#include <cmath>

#include "base/EngineOwnership.h"
#include "diagnostics/AppLog.h"
#include "streaming/StreamProblem.h"

namespace velmorant {

namespace {

std::string wholeNumber(double value) { return std::to_string(int64_t(value)); }

}  // namespace

std::shared_ptr<EncodedStreamingService> EncodedStreamingService::create(StreamDestinationKind kind,
                                                                         LinkFactory linkFactory,
                                                                         Dependencies dependencies) {
    auto* service = new EncodedStreamingService(kind, std::move(linkFactory), std::move(dependencies));
    return shareEngine(service, service->queue());
}

EncodedStreamingService::EncodedStreamingService(StreamDestinationKind kind, LinkFactory linkFactory,
                                                 Dependencies dependencies)
    : kind_(kind),
      makeLink_(std::move(linkFactory)),
      clock_(dependencies.clock ? *dependencies.clock : HostClock::system()),
      date_(dependencies.date ? std::move(dependencies.date) : [] { return std::chrono::system_clock::now(); }),
      videoDependencies_(std::move(dependencies.video)),
      bytesWindowStart_(clock_.now()),
      releaseQueue_(std::string(queueLabel) + ".release", SerialQueue::Priority::utility),
      queue_(queueLabel, SerialQueue::Priority::userInitiated, clock_) {}

EncodedStreamingService::~EncodedStreamingService() { shutdown(); }

void EncodedStreamingService::shutdown() {
    {
        std::lock_guard g(shutdownLock_);
        if (shutDown_) return;
        shutDown_ = true;
    }
    queue_.sync([this] {
        stopping_ = true;
        ++reconnectTicket_;
        dropLink();
        dropEncoders();
        for (auto& [id, test] : testLinks_) {
            test.report.disconnect();
            release(std::move(test.link));
        }
        testLinks_.clear();
    });
    stateSignal_.disconnectAll();
}

// MARK: - Readers

StreamState EncodedStreamingService::state() const {
    std::lock_guard g(stateLock_);
    return state_;
}

StreamHealth EncodedStreamingService::health() const {
    std::lock_guard g(stateLock_);
    return health_;
}

std::optional<StreamPreset> EncodedStreamingService::activePreset() const {
    std::lock_guard g(stateLock_);
    return activePreset_;
}

template <class F>
void EncodedStreamingService::mutateHealth(F&& change) {
    std::lock_guard g(stateLock_);
    change(health_);
}

void EncodedStreamingService::setStallTimeout(double seconds) {
    queue_.async([weak = weak_from_this(), seconds] {
        if (auto self = weak.lock()) self->stallTimeout_ = seconds;
    });
}

void EncodedStreamingService::setMaxReconnectAttempts(int64_t attempts) {
    queue_.async([weak = weak_from_this(), attempts] {
        if (auto self = weak.lock()) self->maxReconnectAttempts_ = attempts;
    });
}

double EncodedStreamingService::reconnectDelay(int64_t attempt) {
    return std::min(std::pow(2.0, double(std::max<int64_t>(attempt, 1) - 1)), 16.0);
}

double EncodedStreamingService::backlogBudget(const std::optional<StreamPreset>& preset) {
    return (preset ? double(preset->videoBitrate) : 6'000'000.0) * 0.125 * 1.5;
}

// MARK: - State

void EncodedStreamingService::setState(const StreamState& state) {
    {
        std::lock_guard g(stateLock_);
        state_ = state;
    }
    AppLog::shared().notice(LogCategory::app, [&] { return "Stream state: " + state.label(); });
    stateSignal_.emit(state);
}

// MARK: - Start and stop

void EncodedStreamingService::start(StreamPreset preset, std::string streamKey, std::optional<CaptureFormat>) {
    queue_.async([weak = weak_from_this(), preset = std::move(preset), key = std::move(streamKey)]() mutable {
        if (auto self = weak.lock()) self->doStart(std::move(preset), std::move(key));
    });
}

void EncodedStreamingService::doStart(StreamPreset preset, std::string streamKey) {
    if (state().isActive()) return;
    preset_ = preset;
    streamKey_ = std::move(streamKey);
    {
        std::lock_guard g(stateLock_);
        activePreset_ = preset;
    }
    stopping_ = false;
    reconnectAttempt_ = droppedNetwork_ = droppedBehind_ = framesSent_ = streamFramesEncoded_ = 0;
    liveSince_.reset();
    firstTick_.reset();
    lastPicture_.reset();
    waitingForKeyframe_ = true;

    std::shared_ptr<StreamVideoEncoder> video;
    std::shared_ptr<StreamAudioEncoder> audio;
    try {
        video = StreamVideoEncoder::create(preset.width, preset.height, preset.frameRate, preset.videoBitrate,
                                           preset.keyframeIntervalSeconds, preset.hardwareEncoding, videoDependencies_);
        audio = std::make_shared<StreamAudioEncoder>(preset.audioBitrate);
    } catch (const std::exception& error) {
        const std::string text = std::string("Encoder: ") + error.what();
        mutateHealth([&](StreamHealth& h) {
            h.problem = StreamProblem::encoder;
            h.problemDetail = text;
        });
        setState(StreamState::failed(text));
        return;
    }
    {
        std::lock_guard g(stateLock_);
        videoEncoder_ = video;
        audioEncoder_ = audio;
    }
    const std::weak_ptr<EncodedStreamingService> weak = weak_from_this();
    videoPackets_ = video->connectPacket([this, weak](const EncodedVideoPacket& packet) {
        queue_.async([weak, packet] {
            if (auto self = weak.lock()) self->handleVideo(packet);
        });
    });
    // Trouble is told from inside `encode`; handling it later keeps the encoder alive through that call.
    videoTrouble_ = video->connectTrouble([this, weak](const std::string& message, bool fatal) {
        queue_.async([weak, message, fatal] {
            if (auto self = weak.lock()) self->encoderTrouble(message, fatal);
        });
    });
    audioPackets_ = audio->connectPacket([this, weak](const EncodedAudioPacket& packet) {
        queue_.async([weak, packet] {
            if (auto self = weak.lock()) self->handleAudio(packet);
        });
    });
    {
        std::lock_guard g(stateLock_);
        health_ = StreamHealth{};
        health_.targetBitrate = double(preset.videoBitrate + preset.audioBitrate);
        health_.targetFPS = preset.frameRate.fps();
    }
    openConnection();
}

void EncodedStreamingService::stop() {
    queue_.async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->doStop();
    });
}

void EncodedStreamingService::doStop() {
    stopping_ = true;
    ++reconnectTicket_;
    dropLink();
    dropEncoders();
    lastPicture_.reset();
    setState(StreamState::offline());
    AppLog::shared().notice(LogCategory::app, [] { return std::string("Stream stopped"); });
}

void EncodedStreamingService::dropLink() {
    linkReady_ = false;
    linkReport_.disconnect();
    if (!link_) return;
    link_->close();
    release(std::move(link_));
}

void EncodedStreamingService::release(std::shared_ptr<StreamLink> link) {
    releaseQueue_.async([link = std::move(link)]() mutable { link.reset(); });
}

void EncodedStreamingService::dropEncoders() {
    videoPackets_.disconnect();
    videoTrouble_.disconnect();
    audioPackets_.disconnect();
    std::shared_ptr<StreamVideoEncoder> video;
    std::shared_ptr<StreamAudioEncoder> audio;
    {
        std::lock_guard g(stateLock_);
        video.swap(videoEncoder_);
        audio.swap(audioEncoder_);
    }
}

// MARK: - Connection

void EncodedStreamingService::openConnection() {
    if (!preset_) return;
    dropLink();
    StreamLinkSetup setup{*preset_, streamKey_, audioEncoder_ ? audioEncoder_->audioSpecificConfig() : std::vector<uint8_t>{}};
    link_ = makeLink_(std::move(setup));
    const uint64_t generation = ++linkGeneration_;
    setState(reconnectAttempt_ > 0 ? StreamState::reconnecting(int(reconnectAttempt_)) : StreamState::connecting());
    linkReport_ = link_->connectStateChange([this, weak = weak_from_this(), generation](const StreamLinkState& report) {
        if (weak.expired()) return;
        queue_.async([weak, generation, report] {
            if (auto self = weak.lock()) self->linkChanged(generation, report);
        });
    });
    link_->open();
}

void EncodedStreamingService::linkChanged(uint64_t generation, const StreamLinkState& report) {
    if (!link_ || generation != linkGeneration_) return;
    using Kind = StreamLinkState::Kind;
    switch (report.kind) {
        case Kind::failed:
            linkReady_ = false;
            if (!stopping_) scheduleReconnect(report.text.value_or(""));
            break;
        case Kind::waiting: {
            linkReady_ = false;
            if (stopping_ || !preset_) return;
            const auto endpoint = preset_->srtEndpoint();
            if (!endpoint) return;
            reconnectAttempt_ = 0;
            const bool wasLive = state().kind == StreamState::Kind::live;
            mutateHealth([&](StreamHealth& h) {
                if (wasLive) h.reconnects += 1;
                h.problem = report.text ? std::optional(streamProblemOf(*report.text)) : std::nullopt;
                h.problemDetail = report.text;
            });
            setState(StreamState::waiting(endpoint->port));
            break;
        }
        case Kind::connecting: break;
        case Kind::ready:
            if (stopping_) return;
            reconnectAttempt_ = 0;
            consecutiveRefusals_ = 0;
            mutateHealth([](StreamHealth& h) {
                h.problem.reset();
                h.problemDetail.reset();
            });
            if (!liveSince_) liveSince_ = date_();
            setState(StreamState::live(*liveSince_));
            link_->didBecomeReady();
            linkReady_ = true;
            waitingForKeyframe_ = true;
            forceKeyframe();
            break;
        case Kind::closed:
            linkReady_ = false;
            if (!stopping_ && state().isActive()) scheduleReconnect("connection closed");
            break;
    }
}

void EncodedStreamingService::forceKeyframe() {
    if (videoEncoder_) videoEncoder_->requestKeyframe();
}

void EncodedStreamingService::encoderTrouble(const std::string& message, bool fatal) {
    if (stopping_ || !videoEncoder_) return;
    mutateHealth([&](StreamHealth& h) {
        if (!fatal) h.encoderRestarts += 1;
        h.problem = StreamProblem::encoder;
        h.problemDetail = message;
    });
    if (!fatal) {
        waitingForKeyframe_ = true;
        return;
    }
    dropLink();
    dropEncoders();
    setState(StreamState::failed("Encoder: " + message));
}

void EncodedStreamingService::scheduleReconnect(const std::string& reason) {
    const StreamProblem problem = streamProblemOf(reason);
    mutateHealth([&](StreamHealth& h) {
        h.problem = problem;
        h.problemDetail = reason;
    });
    if (problem != StreamProblem::destination) {
        consecutiveRefusals_ = 0;
    } else if (++consecutiveRefusals_ >= 3 && !liveSince_) {
        const int64_t count = consecutiveRefusals_;
        dropLink();
        dropEncoders();
        ++reconnectTicket_;
        AppLog::shared().warning(LogCategory::app, [&] {
            return "Stream refused " + std::to_string(count) + " times in a row (" + reason + "); stopping";
        });
        setState(StreamState::failed("Destination refused the stream " + std::to_string(count) + " times: " + reason));
        return;
    }
    reconnectAttempt_ += 1;
    mutateHealth([](StreamHealth& h) { h.reconnects += 1; });
    if (reconnectAttempt_ > maxReconnectAttempts_) {
        dropLink();
        dropEncoders();
        ++reconnectTicket_;
        setState(StreamState::failed(reason));
        return;
    }
    const double delay = reconnectDelay(reconnectAttempt_);
    AppLog::shared().warning(LogCategory::app, [&] {
        return "Stream connection lost (" + reason + "); reconnecting in " + wholeNumber(delay) + " s (attempt " +
               std::to_string(reconnectAttempt_) + ")";
    });
    // The retry is armed before the state is told, so whoever hears "reconnecting" finds it armed.
    const uint64_t ticket = ++reconnectTicket_;
    queue_.asyncAfter(HostTime::fromSeconds(delay), [weak = weak_from_this(), ticket] {
        auto self = weak.lock();
        if (!self || self->stopping_ || ticket != self->reconnectTicket_) return;
        if (self->state().kind == StreamState::Kind::reconnecting) self->openConnection();
    });
    setState(StreamState::reconnecting(int(reconnectAttempt_)));
}

void EncodedStreamingService::reconnect() {
    queue_.async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || !self->preset_ || self->stopping_) return;
        ++self->reconnectTicket_;
        self->reconnectAttempt_ = 0;
        self->openConnection();
    });
}

// MARK: - Ticks and packets

void EncodedStreamingService::didTick(ProgramClock&, const ProgramTick& tick) {
    // A queue that falls behind the clock (the encoder on a loaded machine) is handed each
    // tick's sound but no more than a few pictures; the pictures left out count as dropped.
    queue_.async([weak = weak_from_this(), waiting = backlog_.admit(tick)] {
        if (auto self = weak.lock()) {
            self->backlog_.taken(waiting);
            self->handle(waiting.tick, waiting.pictureLeftOut);
        }
    });
}

void EncodedStreamingService::handle(const ProgramTick& tick, bool pictureLeftOut) {
    if (!preset_ || !videoEncoder_ || !audioEncoder_) return;
    if (tick.frame) lastPicture_ = tick.frame;
    if (!lastPicture_) return;
    if (!firstTick_) firstTick_ = FirstTick{tick.time.seconds(), tick.audioSample};
    const double elapsed = tick.time.seconds() - firstTick_->seconds;
    const double tickRate = tick.frameRate.fps();
    const double presetRate = preset_->frameRate.fps();
    // The encoder is kept alive through the call: trouble it reports may drop it meanwhile.
    const std::shared_ptr<StreamVideoEncoder> video = videoEncoder_;
    const auto encode = [&](double ptsMs) {
        if (pictureLeftOut) droppedBehind_ += 1;
        else video->encode(lastPicture_->pixelBuffer, ptsMs);
    };
    if (std::abs(tickRate - presetRate) / presetRate < 0.01) {
        encode(elapsed * 1000);
    } else {
        const auto due = int64_t(std::ceil((elapsed + 1.0 / tickRate) * presetRate - 0.000001));
        while (streamFramesEncoded_ < due) {
            encode(double(streamFramesEncoded_) / presetRate * 1000);
            streamFramesEncoded_ += 1;
        }
    }
    audioEncoder_->encode(tick.audio, tick.audioSample - firstTick_->sample);
    updateHealth();
}

void EncodedStreamingService::handleVideo(const EncodedVideoPacket& packet) {
    if (!link_ || !linkReady_ || !link_->isReady()) {
        if (liveSince_) droppedNetwork_ += 1;
        return;
    }
    if (!link_->prepareVideo(packet)) return;
    const double budget = backlogBudget(preset_);
    if (waitingForKeyframe_) {
        if (!(packet.isKeyframe && double(link_->pendingBytes()) <= budget)) {
            droppedNetwork_ += 1;
            return;
        }
        waitingForKeyframe_ = false;
    } else if (double(link_->pendingBytes()) > budget) {
        droppedNetwork_ += 1;
        waitingForKeyframe_ = true;
        forceKeyframe();
        return;
    }
    link_->sendVideo(packet);
    framesSent_ += 1;
    framesWindow_ += 1;
}

void EncodedStreamingService::handleAudio(const EncodedAudioPacket& packet) {
    if (!link_ || !linkReady_ || !link_->isReady()) return;
    link_->sendAudio(packet);
    audioWindow_ += 1;
}

// MARK: - Health

void EncodedStreamingService::updateHealth() {
    const int64_t now = clock_.now();
    const double window = HostTime::toSeconds(now - bytesWindowStart_);
    if (window < 1) return;
    const uint64_t sent = link_ ? link_->bytesSent() : 0;
    const uint64_t windowBytes = sent < bytesWindowBase_ ? sent : sent - bytesWindowBase_;
    StreamHealthWindow figures;
    figures.seconds = window;
    figures.bytes = windowBytes;
    figures.videoPackets = framesWindow_;
    figures.audioPackets = audioWindow_;
    bytesWindowStart_ = now;
    bytesWindowBase_ = sent;
    framesWindow_ = audioWindow_ = 0;

    const int64_t pending = link_ ? link_->pendingBytes() : 0;
    if (connectionHasStalled(sent, pending, now)) return;

    figures.state = state();
    figures.framesSent = framesSent_;
    figures.framesDropped = (videoEncoder_ ? videoEncoder_->droppedCount() : 0) + droppedNetwork_ + droppedBehind_;
    figures.pendingBytes = pending;
    figures.videoBitrate = preset_ ? double(preset_->videoBitrate) : 1;
    figures.encoderPending = videoEncoder_ ? videoEncoder_->pending() : 0;
    figures.srt = link_ ? link_->srtStatistics() : std::nullopt;
    figures.srtBase = srtWindowBase_;
    srtWindowBase_ = figures.srt.value_or(SRTStatistics{});

    std::lock_guard g(stateLock_);
    health_ = updatedHealth(health_, figures);
}

bool EncodedStreamingService::connectionHasStalled(uint64_t sent, int64_t pending, int64_t now) {
    const bool watched = state().kind == StreamState::Kind::live && link_ && !link_->srtStatistics();
    if (!watched || pending == 0 || sent != progressBytes_) {
        progressBytes_ = sent;
        stalledSince_.reset();
        return false;
    }
    if (!stalledSince_) {
        stalledSince_ = now;
        return false;
    }
    if (HostTime::toSeconds(now - *stalledSince_) < stallTimeout_) return false;
    stalledSince_.reset();
    AppLog::shared().warning(LogCategory::app, [&] {
        return "Stream: nothing has left this computer for " + wholeNumber(stallTimeout_) + " s with " +
               std::to_string(pending / 1000) + " KB waiting; the connection is treated as lost";
    });
    dropLink();
    scheduleReconnect("The connection stalled: nothing reached the server for " + wholeNumber(stallTimeout_) +
                      " seconds");
    return true;
}

// MARK: - Connection test

void EncodedStreamingService::testConnection(StreamPreset preset, std::string streamKey, TestCompletion completion) {
    StreamLinkSetup setup{std::move(preset), std::move(streamKey),
                          std::vector<uint8_t>(std::begin(testAudioConfig), std::end(testAudioConfig))};
    auto link = makeLink_(std::move(setup));
    StreamLink* raw = link.get();
    queue_.async([weak = weak_from_this(), link = std::shared_ptr<StreamLink>(std::move(link)), raw,
                  completion = std::move(completion)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        const uint64_t id = self->nextTestLink_++;
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto finish = [weak, id] {
            if (auto service = weak.lock())
                service->queue_.async([weak, id] {
                    auto s = weak.lock();
                    if (!s) return;
                    const auto found = s->testLinks_.find(id);
                    if (found == s->testLinks_.end()) return;
                    found->second.report.disconnect();
                    s->release(std::move(found->second.link));
                    s->testLinks_.erase(found);
                });
        };
        Connection report = raw->connectStateChange([raw, done, completion, finish](const StreamLinkState& state) {
            using Kind = StreamLinkState::Kind;
            if (state.kind == Kind::ready || state.kind == Kind::waiting) {
                if (done->exchange(true)) return;
                raw->close();
                completion(std::nullopt);
                finish();
            } else if (state.kind == Kind::failed) {
                if (done->exchange(true)) return;
                completion(RTMPError::transport(state.text.value_or("")));
                finish();
            }
        });
        auto& entry = self->testLinks_[id];
        entry.link = std::move(link);
        entry.report = std::move(report);
        raw->open();
    });
}

}  // namespace velmorant
