/*
 * Turns one SRT stream into capture frames and audio packets for a delegate. A run opens a
 * receiver, whose bytes feed a transport stream reader; the reader's pictures and sound hop onto
 * the device's queue, wait until their time stamps are due, and are checked again and handed on.
 * Stopping raises the generation, so steps still queued from that run do nothing. The capturing
 * flag, format and signal are shared with other threads under one lock, the other changing state
 * stays on the queue, and the delegate is called with the lock released.
 */
#include "ingest/SRTCaptureDevice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <fmt/format.h>

#include "base/EngineOwnership.h"
#include "capture/SwitcherAudioPacket.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

using Kind = SRTReceiverState::Kind;

/// `time` on `timescale`, rounded half away from zero.
MediaTime rescaled(MediaTime time, int32_t timescale) {
    // Worked in double, so the product cannot overflow 64 bits. Example: 3003 on 90000 becomes
    // 3003 * 60000 / 90000 = 2002 on 60000. `time.timescale` must not be 0.
    const double value = double(time.value) * double(timescale) / double(time.timescale);
    return MediaTime::make(int64_t(std::round(value)), timescale);
}

CaptureDeviceInfo infoOf(const SRTInputSetting& setting) {
    CaptureDeviceInfo info;
    info.id = {CaptureManufacturer::srt, setting.id.toString()};
    info.name = setting.name;
    info.modelName = summary(setting);
    info.busName = "Network";
    info.inputs = {CaptureConnection::virtual_};
    info.maxAudioChannels = 2;
    info.supportsFormatDetection = true;
    return info;
}

}  // namespace

// `Private` can be named only inside the class, so devices come from here, with the shared
// ownership that `weak_from_this` needs; without it the queued steps would find no device.
std::shared_ptr<SRTCaptureDevice> SRTCaptureDevice::make(SRTInputSetting setting, Secret secret, Environment environment) {
    auto* device = new SRTCaptureDevice(Private{}, std::move(setting), std::move(secret), std::move(environment));
    // Let go of on its own queue (by work that held it last), the run ends there at once: the
    // receiver's and the reader's threads are joined before the release returns, not later on
    // the thread that destroys the rest.
    return shareEngine(device, device->queue_, [](SRTCaptureDevice* d) {
        {
            std::lock_guard guard(d->flagLock_);
            d->isCapturing_ = false;
        }
        d->stopStep();
    });
}

// Members are built in the order the header declares them: `setting_` is filled before `info_`
// reads it, and `environment_` before `queue_` takes its clock, which must not be null.
SRTCaptureDevice::SRTCaptureDevice(Private, SRTInputSetting setting, Secret secret, Environment environment)
    : setting_(std::move(setting)),
      info_(infoOf(setting_)),
      secret_(std::move(secret)),
      environment_(std::move(environment)),
      queue_(queueLabel, SerialQueue::Priority::userInteractive, *environment_.clock) {}

SRTCaptureDevice::~SRTCaptureDevice() {
    {
        std::lock_guard guard(flagLock_);
        isCapturing_ = false;
    }
    // Waits for a step in progress before the members go. The steps of a run hold only weak
    // references, which no longer lock by now, so those still queued end without touching the
    // device.
    queue_.sync([this] { stopStep(); });
}

bool SRTCaptureDevice::isCapturing() const {
    std::lock_guard guard(flagLock_);
    return isCapturing_;
}

std::optional<CaptureFormat> SRTCaptureDevice::activeFormat() const {
    std::lock_guard guard(flagLock_);
    return activeFormat_;
}

SignalStatus SRTCaptureDevice::signalStatus() const {
    std::lock_guard guard(flagLock_);
    return signalStatus_;
}

void SRTCaptureDevice::start(const CaptureConfiguration&) {
    {
        std::lock_guard guard(flagLock_);
        isCapturing_ = false;
    }
    queue_.sync([this] { stopStep(); });
    {
        std::lock_guard guard(flagLock_);
        isCapturing_ = true;
        signalStatus_ = SignalStatus::unknown();
    }
    queue_.async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        const uint64_t generation = ++self->generation_;
        // A new run takes its size from its own first picture. The active format is not cleared,
        // so until that picture comes `activeFormat` still tells the previous run's.
        self->keptSize_.reset();
        self->warned_.reset();
        self->startedNs_ = self->environment_.clock->now();
        self->open(generation);
        self->stallTimer_ = std::make_unique<RepeatingTimer>(
            queueLabel, 1, 2, 0,
            [weak](uint64_t) {
                if (const auto device = weak.lock()) device->stallCheck();
            },
            *self->environment_.clock, &self->queue_);
        self->stallTimer_->start();
    });
}

void SRTCaptureDevice::stop() {
    {
        std::lock_guard guard(flagLock_);
        isCapturing_ = false;
    }
    queue_.sync([this] { stopStep(); });
}

// The receiver belongs to the queue, so this waits for it and must not be called from it. With no
// receiver open the result is empty.
std::optional<SRTReceiverStatistics> SRTCaptureDevice::statistics() {
    std::optional<SRTReceiverStatistics> out;
    queue_.sync([&] {
        if (receiver_) out = receiver_->statistics();
    });
    return out;
}

void SRTCaptureDevice::stopStep() {
    // Steps and retries still queued carry the old numbers and drop out. The first run has
    // generation 2 (1 from the stop inside `start`, then its own); stopping makes it 3, and
    // pictures marked 2 go nowhere.
    ++generation_;
    ++retryToken_;
    if (stallTimer_) {
        stallTimer_->stop();
        stallTimer_.reset();
    }
    if (receiver_) {
        receiver_->stop();
        receiver_->shutdown();
    }
    if (reader_) reader_->shutdown();
    payloadConnection_ = {};
    stateConnection_ = {};
    refusalConnection_ = {};
    videoConnection_ = {};
    audioConnection_ = {};
    eventConnection_ = {};
    receiver_.reset();
    reader_.reset();
}

// Runs at the start and again on each retry, under the same generation. The secret is asked for
// anew each time, so a store that recovers is picked up at the next try.
void SRTCaptureDevice::open(uint64_t generation) {
    if (receiver_) {
        receiver_->stop();
        receiver_->shutdown();
        payloadConnection_ = {};
        stateConnection_ = {};
        refusalConnection_ = {};
        receiver_.reset();
    }
    const std::optional<std::string> passphrase = secret_ ? secret_() : std::optional<std::string>("");
    if (!passphrase) {
        // Reading the store failed: opening without the passphrase would take unencrypted
        // callers on an input set up with one.
        setSignal(SignalStatus::noSignal());
        warn(setting_.name + ": The passphrase could not be read from the secret store. Trying again.");
        scheduleRetry(generation);
        return;
    }
    auto receiver = std::make_unique<SRTReceiver>(setting_.mode, setting_.latencyMs, *passphrase, setting_.streamID,
                                                  keyLength, *environment_.clock, environment_.sockets);
    auto reader = std::make_shared<TSStreamReader>(environment_.decodeThreads, environment_.decodeFrameThreads);
    schedule_.reset();
    // The listeners run on the receiver's and the reader's queues and only hop onto ours: they
    // never hold the device, so its last release cannot fall on one of those queues, which
    // would destroy the receiver on its own thread and leave that thread running. Both are
    // shut down (drained, their listeners ended) before the device's queue goes.
    const std::weak_ptr<SRTCaptureDevice> weak = weak_from_this();
    payloadConnection_ = receiver->connectPayload([reader = std::weak_ptr<TSStreamReader>(reader)](SRT::ByteView bytes) {
        // Unlike the other listeners, this one does not hop: bytes go straight into the reader, so
        // a busy device queue does not hold them up.
        if (const auto r = reader.lock()) r->feed(bytes);
    });
    stateConnection_ = receiver->connectStateChange([this, weak, generation](const SRTReceiverState& state) {
        queue_.async([weak, state, generation] {
            if (const auto device = weak.lock()) device->receiverState(state, generation);
        });
    });
    refusalConnection_ = receiver->connectRefusal([this, weak, generation](const std::string& why) {
        queue_.async([weak, why, generation] {
            if (const auto device = weak.lock()) device->callerRefused(why, generation);
        });
    });
    videoConnection_ = reader->connectVideo([this, weak, generation](const PixelBufferRef& p, MediaTime time, FrameRate rate) {
        queue_.async([weak, p, time, rate, generation] {
            if (const auto device = weak.lock()) device->picturePresented(p, time, rate, generation);
        });
    });
    audioConnection_ = reader->connectAudio([this, weak, generation](const std::vector<float>& samples, MediaTime time) {
        queue_.async([weak, samples, time, generation] {
            if (const auto device = weak.lock()) device->soundPresented(samples, time, generation);
        });
    });
    eventConnection_ = reader->connectUnsupported([this, weak, generation](const std::string& text) {
        queue_.async([weak, text, generation] {
            const auto device = weak.lock();
            if (!device || device->generation_ != generation) return;
            device->warn(device->setting_.name + " sends " + text + "; its pictures can't be shown.");
        });
    });
    if (reader_) reader_->shutdown();
    receiver_ = std::move(receiver);
    reader_ = std::move(reader);
    // Started last, once the listeners are connected and both members are set, so the first state
    // change or payload finds everything in place.
    receiver_->start();
}

void SRTCaptureDevice::receiverState(const SRTReceiverState& state, uint64_t generation) {
    // Both checks are needed: the flag falls before `stop` gets its turn on the queue, and the
    // generation tells an old run's step from the new run's once the flag is up again.
    if (!isCapturing() || generation != generation_) return;
    switch (state.kind) {
    case Kind::waiting:
        setSignal(SignalStatus::noSignal());
        warn(fmt::format("{} is waiting for its sender to call srt://<this computer>:{}.", setting_.name, state.port));
        break;
    case Kind::connecting: setSignal(SignalStatus::noSignal()); break;
    case Kind::connected:
        AppLog::shared().notice(LogCategory::capture,
                                [&] { return "SRT input " + setting_.name + ": sender " + state.text; });
        // A sender that connects begins a stream of its own, so the reader and the pacing start
        // over. The signal locks only with a picture. Noting the time here gives a reconnecting
        // sender the full 2 s before the stall watch acts.
        if (reader_) reader_->reset();
        schedule_.reset();
        lastFrameNs_ = environment_.clock->now();
        break;
    case Kind::failed:
        setSignal(SignalStatus::noSignal());
        // An unavailable port is reported as a failure, and this branch schedules no retry.
        if (state.portUnavailable) {
            if (const auto delegate = this->delegate()) delegate->didFail(*this, CaptureError::hardware(state.text));
            return;
        }
        warn(setting_.name + ": " + state.text + " Trying again.");
        scheduleRetry(generation);
        break;
    case Kind::idle:
    case Kind::closed: break;
    }
}

void SRTCaptureDevice::callerRefused(const std::string& why, uint64_t generation) {
    if (!isCapturing() || generation != generation_ || setting_.mode.kind != SRTReceiverMode::Kind::listener) return;
    std::string reason = why;
    // The reason goes into brackets inside a sentence, so "Wrong key." becomes "(Wrong key)".
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    warn(fmt::format("{} turned away a sender that called srt://<this computer>:{} ({}); it is still waiting for its "
                     "sender.",
                     setting_.name, setting_.mode.port, reason));
}

void SRTCaptureDevice::scheduleRetry(uint64_t generation) {
    // Only the newest retry counts. With failures at 0 s and 1 s, the retry due at 3 s finds its
    // token outdated and the one at 4 s opens the receiver.
    const uint64_t token = ++retryToken_;
    queue_.asyncAfter(retryNs, [weak = weak_from_this(), token, generation] {
        const auto device = weak.lock();
        if (!device || device->retryToken_ != token || device->generation_ != generation || !device->isCapturing()) return;
        device->open(generation);
    });
}

// Runs `work` at once or queues it for its due time. `work` may hold a bare `this`, and `paced`
// must be a member of this device: the queued block locks the device before it touches either.
void SRTCaptureDevice::atDue(Paced& paced, int64_t stampNs, uint64_t generation, std::function<void()> work) {
    const int64_t now = environment_.clock->now();
    // Never ahead of what of its kind waits already: pictures and sound each keep the
    // reader's order.
    const int64_t due = std::max(schedule_.due(stampNs, now), paced.lastDueNs);
    paced.lastDueNs = due;
    // Being due is not enough: an earlier item may be due too and still stand in the queue, and
    // running this one here would overtake it.
    if (due <= now && paced.waiting == 0) {
        work();
        return;
    }
    ++paced.waiting;
    queue_.asyncAt(due, [weak = weak_from_this(), &paced, generation, work = std::move(work)] {
        const auto device = weak.lock();
        if (!device) return;
        // Counted down before the generation check, so items of a stopped run leave the count as
        // well. Otherwise it would stay above 0 and later runs could never take the direct path.
        --paced.waiting;
        if (device->generation_ == generation) work();
    });
}

void SRTCaptureDevice::picturePresented(const PixelBufferRef& decoded, MediaTime time, FrameRate rate,
                                        uint64_t generation) {
    if (!isCapturing() || generation != generation_ || !decoded) return;
    atDue(pictures_, time.convertScale(1'000'000'000).value, generation,
          [this, decoded, time, rate, generation] { picture(decoded, time, rate, generation); });
}

void SRTCaptureDevice::soundPresented(const std::vector<float>& samples, MediaTime time, uint64_t generation) {
    if (!isCapturing() || generation != generation_ || time.timescale <= 0) return;
    // A long packet goes on in pieces cut where the pictures' times fall (the reader counts
    // both from the first picture), each at its own time: every picture then comes with the
    // sound that plays beside it, as a card delivers them.
    const int64_t frames = int64_t(samples.size() / 2);
    // `samples` is interleaved stereo, two floats to a frame. With no format yet there are no
    // picture times to cut at, and the packet stays whole.
    const std::optional<CaptureFormat> format = activeFormat();
    std::vector<int64_t> cuts{0};
    if (format && format->frameRate.duration > 0 && format->frameRate.timescale > 0) {
        // Example at 50 pictures a second: a packet of 1920 frames starting at 0.01 s has picture
        // times 480 and 1440 frames in; the next, at 2400, lies past its end. The pieces hold 480,
        // 960 and 480 frames and are stamped 0, 10 and 30 ms after the packet.
        const double period = double(format->frameRate.duration) / double(format->frameRate.timescale);
        const double start = time.seconds();
        for (double j = std::ceil(start / period - 1e-9);; j += 1) {
            const int64_t at = std::llround((j * period - start) * 48'000.0);
            if (at >= frames) break;
            if (at > cuts.back()) cuts.push_back(at);
        }
    }
    cuts.push_back(frames);
    const int64_t stampNs = time.convertScale(1'000'000'000).value;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        // An empty packet has the cuts 0 and 0 and yields no piece.
        if (cuts[k + 1] <= cuts[k]) continue;
        std::vector<float> piece(samples.begin() + ptrdiff_t(2 * cuts[k]), samples.begin() + ptrdiff_t(2 * cuts[k + 1]));
        const int64_t from = cuts[k];
        atDue(sounds_, stampNs + from * 1'000'000'000 / 48'000, generation,
              [this, piece = std::move(piece), time, generation, from] { sound(piece, time, generation, from); });
    }
}

PixelBufferRef SRTCaptureDevice::scaled(const PixelBuffer& source) {
    const auto [width, height] = *keptSize_;
    if (!scaler_ || scalerSize_ != *keptSize_) {
        scaler_ = std::make_unique<LetterboxTransfer>(PixelFormat::bgra, width, height, LetterboxTransfer::Matrix::bt709);
        scalerSize_ = *keptSize_;
        if (!scaler_->isValid()) {
            // Dropped so that the next picture tries to build it again; the null result makes
            // `picture` skip this one.
            scaler_.reset();
            return nullptr;
        }
    }
    return scaler_->transfer(source);
}

void SRTCaptureDevice::picture(const PixelBufferRef& decoded, MediaTime time, FrameRate rate, uint64_t generation) {
    if (!isCapturing() || generation != generation_ || !decoded) return;
    // The first picture fixes the size for the run: after 1920x1080, one of 1280x720 is fitted
    // into 1920x1080 and the format keeps its size.
    if (!keptSize_) keptSize_ = std::pair(decoded->width(), decoded->height());
    PixelBufferRef picture = decoded;
    if (decoded->width() != keptSize_->first || decoded->height() != keptSize_->second) {
        picture = scaled(*decoded);
        // Leaves before the frame time is noted, so if scaling keeps failing the stall watch ends
        // the lock.
        if (!picture) return;
    }
    CaptureFormat format;
    format.width = keptSize_->first;
    format.height = keptSize_->second;
    format.frameRate = rate;
    format.scanMode = ScanMode::progressive;
    format.pixelFormat = CapturePixelFormat::bgra8;
    format.colorspace = format.height <= 1080 ? VideoColorspace::rec709 : VideoColorspace::rec2020;
    bool hadFormat = false;
    bool changed = false;
    CaptureFormat active;
    {
        std::lock_guard guard(flagLock_);
        hadFormat = activeFormat_.has_value();
        // Size and rate are enough to compare: the scan mode and pixel format are fixed above, and
        // the colour space follows from the height.
        changed = !activeFormat_ || activeFormat_->width != format.width || activeFormat_->height != format.height ||
                  !(activeFormat_->frameRate == format.frameRate);
        if (changed) activeFormat_ = format;
        active = *activeFormat_;
    }
    if (changed) {
        AppLog::shared().notice(LogCategory::format,
                                [&] { return "SRT input " + setting_.name + " format: " + active.standardName(); });
        // The first format a device finds is not reported as a change. The lock is released by
        // now, since a delegate that asks for `activeFormat` would otherwise block on it.
        if (hadFormat) {
            if (const auto delegate = this->delegate()) delegate->didDetectFormat(*this, active);
        }
    }
    lastFrameNs_ = environment_.clock->now();
    warned_.reset();
    setSignal(SignalStatus::locked(active));
    CaptureFrame frame;
    frame.pixelBuffer = std::move(picture);
    frame.format = active;
    frame.streamTime = rescaled(time, rate.timescale);
    frame.duration = MediaTime::make(rate.duration, rate.timescale);
    frame.hostTime = HostTime::toMediaTime(environment_.clock->now());
    frame.hasValidSignal = true;
    // The stream's own time, which its sound carries too: the switcher pairs each picture with
    // its sound by it, not by when each was handed on (a picture the decoder gave late would
    // otherwise belong to the sound after it, and be shown twice with the next one left out).
    frame.mediaTime = time.seconds();
    if (const auto delegate = this->delegate()) delegate->didReceiveFrame(*this, frame);
}

void SRTCaptureDevice::sound(const std::vector<float>& samples, MediaTime time, uint64_t generation, int64_t from) {
    if (!isCapturing() || generation != generation_ || !activeFormat()) return;
    // The packet's time is rounded once and `from` added in whole frames, so its pieces join
    // without gaps. A packet at 1 s with `from` 480 gives 48480 on 48000 and a media time of 1.01
    // s.
    const MediaTime start = rescaled(time, 48'000);
    CaptureAudioPacket packet = SwitcherAudio::packet(samples, audioFormat_,
                                                      MediaTime::make(start.value + from, start.timescale),
                                                      HostTime::toMediaTime(environment_.clock->now()));
    packet.mediaTime = time.seconds() + double(from) / 48'000.0;
    if (const auto delegate = this->delegate()) delegate->didReceiveAudio(*this, packet);
}

void SRTCaptureDevice::setSignal(const SignalStatus& status) {
    {
        std::lock_guard guard(flagLock_);
        // Each picture sets the locked status again; an equal one ends here, so the delegate hears
        // only of changes.
        if (signalStatus_ == status) return;
        signalStatus_ = status;
    }
    if (const auto delegate = this->delegate()) delegate->signalDidChange(*this, status);
}

void SRTCaptureDevice::warn(const std::string& text) {
    // Only the last text is compared: A, A gives one warning, A, B, A gives three. `start` and
    // each picture handed on clear it, so the same trouble later is told again.
    if (warned_ == text) return;
    warned_ = text;
    AppLog::shared().warning(LogCategory::capture, [&] { return text; });
    if (const auto delegate = this->delegate()) delegate->didWarn(*this, text);
}

void SRTCaptureDevice::stallCheck() {
    const int64_t now = environment_.clock->now();
    if (now - startedNs_ < 1'000'000'000) return;
    if (!isCapturing() || !signalStatus().isLocked()) return;
    // With the last picture at 10 s, a check at 12 s keeps the lock and one at 12.5 s ends it. The
    // receiver stays open, and the next picture locks the signal again.
    if (now - lastFrameNs_ > stallNs) setSignal(SignalStatus::noSignal());
}

void SRTCaptureDevice::pictureForTesting(PixelBufferRef p, MediaTime time, FrameRate rate) {
    // `generation_` is read on the queue, where it lives, so the step counts as the current run's.
    // It still does nothing unless the device is capturing.
    queue_.async([this, p = std::move(p), time, rate] { picture(p, time, rate, generation_); });
    queue_.drain();
}

void SRTCaptureDevice::soundForTesting(std::vector<float> samples, MediaTime time) {
    queue_.async([this, samples = std::move(samples), time] { sound(samples, time, generation_); });
    queue_.drain();
}

void SRTCaptureDevice::pictureArrivedForTesting(PixelBufferRef p, MediaTime time, FrameRate rate) {
    queue_.async([this, p = std::move(p), time, rate] { picturePresented(p, time, rate, generation_); });
    queue_.drain();
}

void SRTCaptureDevice::soundArrivedForTesting(std::vector<float> samples, MediaTime time) {
    // Goes through the cuts and `atDue`, so pieces not yet due are queued for later.
    queue_.async([this, samples = std::move(samples), time] { soundPresented(samples, time, generation_); });
    queue_.drain();
}

void SRTCaptureDevice::stallCheckForTesting() {
    queue_.sync([this] { stallCheck(); });
}

}  // namespace velmorant
