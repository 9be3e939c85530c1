/*
 * Carries pictures, audio and events from a capture device to the connected sinks by way of one
 * serial queue. Device callbacks come in on the device's threads, where they check a flag and
 * queue a closure; for pictures, audio and losses the closure sorts the sender into own, handed
 * over or foreign. Pictures open, extend or end a series, whose timeline gives each its frame
 * number. Control calls run on the same queue, so the device fields need no lock, while state,
 * signal and statistics have mutexes for readers on other threads. Shutdown drains the queue
 * before it disconnects the listeners.
 */
#include "capture/CaptureSession.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "base/EngineOwnership.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

std::string shortID(const Uuid& id) { return id.toString().substr(0, 8); }

// Seconds as a debugging aid prints them: always with a decimal point.
std::string secondsText(const MediaTime& time) {
    std::string text = fmt::format("{}", time.seconds());
    // A whole number may come out without a point, so "5" becomes "5.0"; "1e+20", "inf" and "nan"
    // each hold one of the listed characters and stay as they are.
    if (text.find_first_of(".einf") == std::string::npos) text += ".0";
    return text;
}

template <class T>
T copyUnder(std::mutex& lock, const T& value) {
    // The return value is built before the guard is destroyed, so the copy is made entirely under
    // the lock.
    std::lock_guard guard(lock);
    return value;
}

std::string errorMessage(const std::exception& error) {
    if (auto* capture = dynamic_cast<const CaptureError*>(&error)) return capture->message();
    return error.what();
}

// Compares the stored duration and timescale one by one, so 1 at 25 and 2 at 50 count as different
// rates. Scan mode, pixel format and colour space play no part.
bool sameRateAndSize(const CaptureFormat& a, const CaptureFormat& b) {
    return a.width == b.width && a.height == b.height && a.frameRate.duration == b.frameRate.duration &&
           a.frameRate.timescale == b.frameRate.timescale;
}

constexpr int64_t nanosPerSecond = 1'000'000'000;

}  // namespace

std::shared_ptr<CaptureSession> CaptureSession::create(HostClock& clock) {
    auto* session = new CaptureSession(Private{}, clock);
    // The session must be held by a shared pointer, because weak_from_this is what it hands to
    // devices as their delegate.
    return shareEngine(session, session->queue_);
}

CaptureSession::CaptureSession(Private, HostClock& clock)
    : configuration_(CaptureConfiguration::standard()), queue_(queueLabel, SerialQueue::Priority::userInteractive, clock) {}

CaptureSession::~CaptureSession() { shutdown(); }

void CaptureSession::shutdown() {
    // Draining waits for the queue to empty, which cannot happen while the queue itself is waiting
    // here.
    if (queue_.isCurrent()) {
        AppLog::shared().error(LogCategory::capture,
                               [] { return std::string("CaptureSession.shutdown called on the capture queue itself; ignored"); });
        return;
    }
    // Runs once, even if an explicit call is followed by the destructor; a second thread calling
    // meanwhile waits until the first has finished.
    std::call_once(shutdownOnce_, [&] {
        // Set before the drain, so that device callbacks and control calls stop adding work while
        // it waits.
        shutDown_ = true;
        // Work already queued runs; what slips in later does not.
        queue_.drain();
        // Closures that passed the shutDown_ check just before it was set may still be queued;
        // they test this flag and do nothing.
        drained_ = true;
        // The device keeps running for whoever takes it over, but no longer reaches this session.
        queue_.sync([&] {
            // A device that already reports to another session keeps that delegate.
            if (device_ && device_->delegate().get() == this) device_->setDelegate({});
        });
        // Listeners go last, so work that ran during the drain could still report to them.
        sinks_.disconnectAll();
        inputSink_.disconnectAll();
        stateChanged_.disconnectAll();
        signalChanged_.disconnectAll();
        seriesChanged_.disconnectAll();
        warned_.disconnectAll();
    });
}

template <class Work>
void CaptureSession::enqueue(Work&& work) {
    // A first check that saves queueing; the second, on the queue, catches work that got past this
    // one while shutdown was starting.
    if (shutDown_) return;
    queue_.async([this, work = std::forward<Work>(work)]() mutable {
        if (!drained_) work();
    });
}

// MARK: listeners

Connection CaptureSession::connect(std::shared_ptr<CaptureSink> sink) { return sinks_.connect(std::move(sink)); }

Connection CaptureSession::connectInputSink(std::shared_ptr<InputFrameSink> sink) {
    // There is one input sink at a time: a new one displaces the one before.
    inputSink_.disconnectAll();
    return inputSink_.connect(std::move(sink));
}

Connection CaptureSession::connectStateChange(std::function<void(const CaptureState&)> listener) {
    return stateChanged_.connect(std::move(listener));
}

Connection CaptureSession::connectSignalChange(std::function<void(const SignalStatus&)> listener) {
    return signalChanged_.connect(std::move(listener));
}

Connection CaptureSession::connectSeriesChange(
    std::function<void(const std::optional<RecordingSeries>&, const std::shared_ptr<FrameTimeline>&)> listener) {
    return seriesChanged_.connect(std::move(listener));
}

Connection CaptureSession::connectWarning(std::function<void(const std::string&)> listener) {
    return warned_.connect(std::move(listener));
}

// MARK: control

void CaptureSession::start(std::shared_ptr<CaptureDevice> device, CaptureConfiguration configuration,
                           RecordingCodec codec) {
    if (!device) return;
    enqueue([this, device = std::move(device), configuration = std::move(configuration), codec] {
        // Comes before the fields are replaced, so the old device is detached and its series ended
        // while the session still describes them.
        stopDeviceLocked();
        device_ = device;
        configuration_ = configuration;
        codec_ = codec;
        // Names the device that resume will accept later. It stays set when the start below
        // throws, as does device_, so a removal after a failed start still leads to reconnecting.
        wantedDeviceID_ = device->info().id;
        // Set before the start, so nothing the device reports while starting is missed; such
        // reports queue up behind this closure.
        device->setDelegate(weak_from_this());
        setState(CaptureState::starting());
        try {
            device->start(configuration_);
        } catch (const std::exception& error) {
            std::string message = errorMessage(error);
            AppLog::shared().error(LogCategory::capture, [&] { return "Capture start failed: " + message; });
            setState(CaptureState::error(message));
            return;
        }
        setState(CaptureState::capturing());
        AppLog::shared().notice(LogCategory::capture, [&] { return "Capture started on " + device->info().name; });
    });
}

void CaptureSession::stop(std::function<void()> completion) {
    enqueue([this, completion = std::move(completion)] {
        // With no wanted device, a pending retry ends by itself, resume is refused and a later
        // removal is merely logged.
        wantedDeviceID_.reset();
        stopDeviceLocked();
        setState(CaptureState::idle());
        setSignal(SignalStatus::unknown());
        AppLog::shared().notice(LogCategory::capture, [] { return std::string("Capture stopped"); });
        // Runs on the capture queue, so it must not call the synchronous control methods, which
        // are refused there. It is not called if shutdown had begun before the stop was requested.
        if (completion) completion();
    });
}

void CaptureSession::resume(std::shared_ptr<CaptureDevice> device) {
    if (!device) return;
    enqueue([this, device = std::move(device)] {
        // Only the wanted device can resume, and only while the session is reconnecting; a call
        // for another device, or after a stop, changes nothing.
        if (state().kind() != CaptureState::Kind::reconnecting || !wantedDeviceID_ ||
            device->info().id != *wantedDeviceID_)
            return;
        if (device_ && device_ != device) {
            // Another object for the same device: release the old one before the new one opens
            // the hardware.
            device_->setDelegate({});
            device_->stop();
        }
        device_ = device;
        device->setDelegate(weak_from_this());
        // The series goes on across the reconnect, but the device may count its stream time from a
        // new origin, so the old anchor no longer holds.
        clearAnchor();
        try {
            device->start(configuration_);
        } catch (const std::exception& error) {
            std::string message = errorMessage(error);
            AppLog::shared().error(LogCategory::capture, [&] { return "Resume failed: " + message; });
            // The state stays at reconnecting and the wanted device is kept, so a later resume can
            // try again.
            return;
        }
        setState(CaptureState::capturing());
        AppLog::shared().notice(LogCategory::capture,
                                [&] { return "Capture resumed on " + device->info().name + " after reconnect"; });
    });
}

void CaptureSession::async(std::function<void()> work) {
    if (work) enqueue(std::move(work));
}

// Returns only once the work has run or been refused, which is why callers may pass lambdas that
// capture their locals by reference. The result is false when the work was refused.
bool CaptureSession::runSync(const char* operation, const std::function<void()>& work) {
    if (shutDown_) return false;
    if (queue_.sync(work)) return true;
    // Waiting for our own queue from the queue itself would never return.
    AppLog::shared().error(LogCategory::capture, [&] {
        return fmt::format("CaptureSession.{} called on the capture queue itself; ignored", operation);
    });
    return false;
}

void CaptureSession::adoptRunning(std::shared_ptr<CaptureDevice> device, CaptureConfiguration configuration,
                                  RecordingCodec codec) {
    if (!device) return;
    // Neither starts the device nor sets its delegate: it is already running, and handOver on the
    // other session points it here. Pictures that are processed here before this has run count as
    // foreign and are dropped.
    runSync("adoptRunning", [&] {
        stopDeviceLocked();
        device_ = device;
        configuration_ = std::move(configuration);
        codec_ = codec;
        wantedDeviceID_ = device->info().id;
        // Forgets an earlier hand-over, so late pictures of that device are no longer forwarded.
        handedDevice_.reset();
        handedTo_.reset();
        noSignalSince_.reset();
        setState(CaptureState::capturing());
        // Asked for directly, because the device may have reported its present status before this
        // session was listening.
        setSignal(device->signalStatus());
        AppLog::shared().notice(LogCategory::capture, [&] {
            return "Capture continues on " + device->info().name + " (taken over running)";
        });
    });
}

void CaptureSession::handOver(std::shared_ptr<CaptureSession> to) {
    // Handing a device to oneself would forward its pictures back forever.
    if (!to || to.get() == this) return;
    runSync("handOver", [&] {
        if (!device_) return;
        auto device = device_;
        // New pictures go to the other session from here on; those already queued here are
        // forwarded as they come up.
        device->setDelegate(to);
        // Device and receiver are both held weakly, so forwarding lasts as long as both exist and
        // keeps neither alive.
        handedDevice_ = device;
        handedTo_ = to;
        adoptedDevice_.reset();
        device_.reset();
        wantedDeviceID_.reset();
        // Unlike stopDeviceLocked, this ends the series without stopping the device.
        endSeriesLocked(true);
        setState(CaptureState::idle());
        setSignal(SignalStatus::unknown());
        AppLog::shared().notice(LogCategory::capture,
                                [&] { return "Handed " + device->info().name + " over, still running"; });
    });
}

bool CaptureSession::adoptIntoSwitcher(std::shared_ptr<SwitcherDevice> switcher, Uuid inputID, std::string name) {
    if (!switcher) return false;
    bool adopted = false;
    // The result stays false if the call is refused, there is no device, the device is already a
    // switcher, or the session is not capturing.
    runSync("adoptIntoSwitcher", [&] {
        if (!device_ || dynamic_cast<SwitcherDevice*>(device_.get()) ||
            state().kind() != CaptureState::Kind::capturing)
            return;
        // Pictures arriving from either device wait behind this closure, so they are classified
        // only after the fields below are set.
        switcher->setDelegate(weak_from_this());
        switcher->adoptRunning(device_, configuration_, inputID, std::move(name), lastStreamTime_);
        // Lets pictures the old device had already queued still count as the session's own.
        adoptedDevice_ = device_;
        device_ = switcher;
        wantedDeviceID_ = switcher->info().id;
        // The series continues, but the switcher's stream times need not follow on from those of
        // the device, so the next placement must not rely on the old anchor.
        clearAnchor();
        AppLog::shared().notice(LogCategory::capture,
                                [] { return std::string("Capture continues through the switcher"); });
        adopted = true;
    });
    return adopted;
}

// MARK: readers

CaptureState CaptureSession::state() const { return copyUnder(stateLock_, state_); }
SignalStatus CaptureSession::signal() const { return copyUnder(stateLock_, signal_); }
// Series and latest frame are each read in a single load, without the queue. Two calls in a row
// may fall on either side of a series change.
std::shared_ptr<const RecordingSeries> CaptureSession::series() const { return series_.load(); }
int64_t CaptureSession::latestFrame() const { return latestFrame_.load(); }
CaptureStatistics CaptureSession::statistics() const { return copyUnder(statsLock_, stats_); }
std::optional<CaptureDeviceID> CaptureSession::wantedDeviceID() const { return readOnQueue(wantedDeviceID_); }
std::shared_ptr<CaptureDevice> CaptureSession::device() const { return readOnQueue(device_); }
CaptureConfiguration CaptureSession::configuration() const { return readOnQueue(configuration_); }

template <class T>
T CaptureSession::readOnQueue(const T& field) const {
    // On the queue the field is read directly, since waiting for the queue there would never end.
    // From other threads the read waits for the work queued before it.
    if (queue_.isCurrent()) return field;
    T value{};
    queue_.sync([&] { value = field; });
    return value;
}

// MARK: device threads
//
// Each refuses work once the session shuts down and queues its closure directly (no wrapping:
// these run for every picture and packet); the closure drops what slipped in meanwhile.

void CaptureSession::didReceiveFrame(CaptureDevice& device, const CaptureFrame& frame) {
    if (shutDown_) return;
    // Counts first and tests afterwards, so of two threads competing for the last place only one
    // gets it. The place is given back at the start of takeFrame, so the picture being processed
    // is not counted.
    if (pendingFrames_.fetch_add(1, std::memory_order_acq_rel) + 1 <= maxPendingFrames) {
        // The sender travels as a bare pointer that is only compared and never dereferenced,
        // because the device may be gone when the closure runs.
        queue_.async([this, sender = &device, frame = frame]() mutable { takeFrame(sender, std::move(frame)); });
        return;
    }
    // Gives the place back for a picture that was not queued. The loss is remembered in
    // unplacedLosses_, so that process can tell the hole it leaves from one the device made.
    pendingFrames_.fetch_sub(1, std::memory_order_acq_rel);
    std::lock_guard lock(statsLock_);
    stats_.framesDroppedBackpressure += 1;
    unplacedLosses_ += 1;
}

void CaptureSession::didLoseFrames(CaptureDevice& device, int64_t count) {
    if (shutDown_ || count <= 0) return;
    // Queued behind the pictures before the loss, so that it is known when the next one is placed.
    queue_.async([this, sender = &device, count] {
        if (drained_) return;
        switch (classify(sender)) {
            case Sender::own: {
                std::lock_guard lock(statsLock_);
                stats_.framesLostInDevice += count;
                unplacedLosses_ += count;
                break;
            }
            // Goes through the receiver's public callback, so that session queues and classifies
            // the loss itself.
            case Sender::handed: {
                auto to = handedTo_.lock();
                auto device = handedDevice_.lock();
                if (to && device) to->didLoseFrames(*device, count);
                break;
            }
            case Sender::foreign: break;
        }
    });
}

void CaptureSession::didReceiveAudio(CaptureDevice& device, const CaptureAudioPacket& packet) {
    if (shutDown_) return;
    queue_.async([this, sender = &device, packet] {
        if (!drained_) handleAudio(sender, packet);
    });
}

void CaptureSession::signalDidChange(CaptureDevice&, const SignalStatus& status) {
    if (shutDown_) return;
    queue_.async([this, status] {
        if (!drained_) setSignal(status);
    });
}

void CaptureSession::didDetectFormat(CaptureDevice&, const CaptureFormat& format) {
    if (shutDown_) return;
    queue_.async([this, format] {
        if (drained_) return;
        auto current = currentSeries_;
        if (!current) return;
        const CaptureFormat& was = current->format;
        // Scan mode counts here, though not in the check that process makes: going from
        // progressive to interlaced at the same size and rate ends the series. A change of pixel
        // format or colour space alone does not.
        if (sameRateAndSize(was, format) && was.scanMode == format.scanMode) return;
        AppLog::shared().warning(LogCategory::format, [&] {
            return fmt::format("Format changed {} → {}: starting a new series", was.standardName(),
                               format.standardName());
        });
        // Only ends the series; the next picture that process lets through opens the new one.
        endSeriesLocked(true);
    });
}

void CaptureSession::didFail(CaptureDevice& device, const CaptureError& error) {
    if (shutDown_) return;
    queue_.async([this, sender = &device, error] {
        if (!drained_) handleFailure(sender, error);
    });
}

void CaptureSession::didWarn(CaptureDevice&, const std::string& message) {
    if (shutDown_) return;
    queue_.async([this, message] {
        if (drained_) return;
        AppLog::shared().warning(LogCategory::capture, [&] { return "Device warning: " + message; });
        warned_.emit(message);
    });
}

void CaptureSession::captureDeviceWasRemoved(CaptureDevice& device) {
    // Read the name now: the device may be gone by the time the queue gets to it.
    if (shutDown_) return;
    queue_.async([this, sender = &device, name = device.info().name] {
        if (!drained_) handleRemoval(sender, name);
    });
}

// MARK: on the queue

CaptureSession::Sender CaptureSession::classify(const CaptureDevice* sender) const {
    // After adoptIntoSwitcher two senders are the session's own: the switcher and the device it
    // took in.
    if (device_ && (sender == device_.get() || sender == adoptedDevice_.lock().get())) return Sender::own;
    // Once the receiving session is gone, pictures of the handed device are foreign and dropped.
    if (auto handed = handedDevice_.lock(); handed && handed.get() == sender && !handedTo_.expired())
        return Sender::handed;
    return Sender::foreign;
}

// Turns the bare sender pointer into an owning one, for the current or the adopted device; handed
// and foreign senders give null.
std::shared_ptr<CaptureDevice> CaptureSession::knownDevice(const CaptureDevice* sender) const {
    if (device_ && device_.get() == sender) return device_;
    if (auto adopted = adoptedDevice_.lock(); adopted && adopted.get() == sender) return adopted;
    return nullptr;
}

void CaptureSession::setState(CaptureState state) {
    {
        std::lock_guard lock(stateLock_);
        state_ = state;
    }
    // Emitted after the lock is released, so a listener may call state() without blocking on it.
    stateChanged_.emit(state);
}

void CaptureSession::setSignal(SignalStatus signal) {
    {
        std::lock_guard lock(stateLock_);
        signal_ = signal;
    }
    signalChanged_.emit(signal);
}

void CaptureSession::stopDeviceLocked() {
    adoptedDevice_.reset();
    if (device_) {
        // Detached before the stop, so whatever the device reports while stopping does not come
        // back here.
        device_->setDelegate({});
        device_->stop();
    }
    device_.reset();
    // Runs even without a device: after a removal device_ is empty while the series is still open.
    endSeriesLocked(false);
}

void CaptureSession::endSeriesLocked(bool logged) {
    // This copy keeps the series alive, so its id stays valid for the listeners whatever happens
    // to the members.
    auto current = currentSeries_;
    if (!current) return;
    if (logged)
        AppLog::shared().notice(LogCategory::recording, [&] { return "Series " + shortID(current->id) + " ended"; });
    // Sinks are told while series() still returns the ending series; the fields are cleared after
    // that.
    sinks_.emit([&](CaptureSink& sink) { sink.didEnd(*this, current->id); });
    inputSink_.emit([&](InputFrameSink& sink) { sink.inputFramesDidEnd(current->id); });
    currentSeries_.reset();
    series_.store(nullptr);
    timeline_.reset();
    // -1 stands for no frame, as 0 could be a real frame number.
    latestFrame_.store(-1);
    seriesChanged_.emit(std::nullopt, nullptr);
}

void CaptureSession::beginSeries(const CaptureFormat& format, std::optional<AudioFormat> audio,
                                 const MediaTime& hostTime) {
    // The host time of the first picture becomes the origin of the timeline.
    auto timeline = std::make_shared<FrameTimeline>(format.frameRate, hostTime, std::chrono::system_clock::now());
    RecordingSeries series;
    series.id = Uuid::random();
    series.format = format;
    series.audio = audio;
    series.codec = codec_;
    series.startDate = timeline->startDate;
    series.deviceName = device_ ? device_->info().name : std::string();
    series.inputName = std::string(label(configuration_.connection));
    // Timeline and series are stored before the sinks hear of them, so a sink that calls series()
    // from didStart gets the new one.
    timeline_ = timeline;
    currentSeries_ = std::make_shared<const RecordingSeries>(series);
    series_.store(currentSeries_);
    {
        std::lock_guard lock(statsLock_);
        // Wipes everything counted so far, including the pictures without signal seen while
        // waiting to start, so losses from before the series cannot explain gaps in it.
        stats_ = CaptureStatistics{};
        unplacedLosses_ = 0;
        fpsWindowStart_ = MediaTime::invalid();
        fpsWindowCount_ = 0;
    }
    AppLog::shared().notice(LogCategory::recording, [&] {
        return fmt::format("Series {} started: {}, audio {}, codec {}", shortID(series.id), format.description(),
                           audio ? audio->displayName() : std::string("none"), label(codec_));
    });
    sinks_.emit([&](CaptureSink& sink) { sink.didStart(*this, series, timeline); });
    inputSink_.emit([&](InputFrameSink& sink) { sink.inputFramesDidStart(series, timeline); });
    seriesChanged_.emit(series, timeline);
}

void CaptureSession::takeFrame(const CaptureDevice* sender, CaptureFrame&& frame) {
    // Comes before every return, because each queued picture holds one of the limited places.
    pendingFrames_.fetch_sub(1, std::memory_order_acq_rel);
    if (drained_) return;
    switch (classify(sender)) {
        case Sender::own: process(std::move(frame)); break;
        case Sender::handed: {
            // Queued before the hand-over: the new owner accepts it like any of its pictures.
            auto to = handedTo_.lock();
            auto device = handedDevice_.lock();
            if (to && device) to->didReceiveFrame(*device, frame);
            break;
        }
        case Sender::foreign: break;
    }
}

void CaptureSession::process(CaptureFrame&& frame) {
    // The picture that shows the change is not lost: with the old series ended, it goes on to open
    // the next one below.
    if (timeline_ && currentSeries_ && !sameRateAndSize(currentSeries_->format, frame.format)) endSeriesLocked(true);

    // Holds back the start of a series while the input has no signal. Once a series is running,
    // pictures without signal are placed like the others.
    if (!timeline_ && !frame.hasValidSignal) {
        if (!noSignalSince_) noSignalSince_ = frame.hostTime;
        {
            std::lock_guard lock(statsLock_);
            stats_.noSignalFrames += 1;
        }
        // The hold is turned into whole milliseconds, so 2.5 would give 2500/1000. A picture
        // exactly that long after the first one is let through and starts a series even without a
        // signal.
        if (frame.hostTime - *noSignalSince_ < MediaTime::make(int64_t(noSignalHoldSeconds * 1000), 1000)) return;
    }
    // A picture with a signal ends the wait, so a later dropout is timed from its own first
    // picture.
    noSignalSince_.reset();

    if (!timeline_) {
        std::optional<AudioFormat> audio;
        // The series has audio only if at least one channel is configured and the device offers
        // some. The rate is fixed here and not read from a packet.
        if (configuration_.audioChannels >= 1)
            audio = AudioFormat{48000, configuration_.audioChannels, configuration_.audioBitDepth};
        if (device_ && device_->info().maxAudioChannels == 0) audio.reset();
        beginSeries(frame.format, audio, frame.hostTime);
    }

    FrameTimeline& timeline = *timeline_;
    // sequence_ is not reset with the series, so this traces just the first three pictures the
    // session places.
    if (sequence_ < 3) {
        AppLog::shared().debug(LogCategory::capture, [&] {
            return fmt::format("place: stream {}/{} host {} tlStart {} last {}", frame.streamTime.value,
                               frame.streamTime.timescale, secondsText(frame.hostTime),
                               secondsText(timeline.startHostTime), timeline.lastFrame);
        });
    }
    auto placement = timeline.place(frame.streamTime, frame.hostTime);
    if (placement.kind == FrameTimeline::Placement::Kind::gap) {
        // The frame numbers of pictures lost on the way here are passed over like a gap; they
        // are counted as lost, and only the rest is what the device did not send.
        int64_t skipped = placement.missingFrames;
        {
            std::lock_guard lock(statsLock_);
            // With 5 frames missing and 2 known losses, 3 are put down to the device. With 1
            // missing and 4 losses, none are, and 3 losses are kept for a later gap.
            const int64_t lost = std::min(unplacedLosses_, skipped);
            unplacedLosses_ -= lost;
            skipped -= lost;
            stats_.deviceGapFrames += skipped;
        }
        // A single skipped frame is counted but not warned about.
        if (skipped >= 2)
            AppLog::shared().warning(LogCategory::capture, [&] {
                return fmt::format("Device skipped {} frame(s) before frame {}", skipped, placement.index);
            });
    } else if (placement.kind == FrameTimeline::Placement::Kind::duplicate) {
        // A duplicate is only counted here; it still goes to the sinks and gets a sequence number
        // of its own.
        std::lock_guard lock(statsLock_);
        stats_.duplicateFrames += 1;
    }

    // Rises by one for each placed picture, while the frame index jumps over gaps.
    sequence_ += 1;
    lastStreamTime_ = frame.streamTime;
    latestFrame_.store(placement.index);
    // Takes over the picture, so the code below reads it through placed and no longer through
    // frame.
    const TimedFrame timed{std::move(frame), placement.index, sequence_, timeline.date(placement.index)};
    const CaptureFrame& placed = timed.frame;

    {
        std::lock_guard lock(statsLock_);
        stats_.framesReceived += 1;
        stats_.lastFrameHostTime = placed.hostTime;
        if (!placed.hasValidSignal) stats_.noSignalFrames += 1;
        if (!fpsWindowStart_.isValid()) {
            fpsWindowStart_ = placed.hostTime;
            fpsWindowCount_ = 0;
        }
        fpsWindowCount_ += 1;
        double elapsed = (placed.hostTime - fpsWindowStart_).seconds();
        // The picture that closes a window starts the next one without being counted in it again.
        // From there, 25 pictures spaced 0.04 s apart end at 1.0 s and give 25 / 1.0 = 25.
        if (elapsed >= 1.0) {
            stats_.measuredFPS = double(fpsWindowCount_) / elapsed;
            fpsWindowStart_ = placed.hostTime;
            fpsWindowCount_ = 0;
        }
    }

    // The statistics lock is released by now, so a sink may call statistics().
    sinks_.emit([&](CaptureSink& sink) { sink.didReceiveFrame(*this, timed); });
    if (!placed.inputFrames.empty())
        inputSink_.emit([&](InputFrameSink& sink) {
            // Index, sequence and date are those of the main picture, which lets a sink match the
            // inputs to it.
            sink.inputFrames(placed.inputFrames, timed.frameIndex, timed.sequence, timed.date);
        });
}

void CaptureSession::handleAudio(const CaptureDevice* sender, const CaptureAudioPacket& packet) {
    switch (classify(sender)) {
        case Sender::own: break;
        case Sender::handed: {
            auto to = handedTo_.lock();
            auto device = handedDevice_.lock();
            if (to && device) to->didReceiveAudio(*device, packet);
            return;
        }
        case Sender::foreign: return;
    }
    // Audio that arrives before the first placed picture has no timeline to sit on and is dropped.
    if (!timeline_) return;
    const FrameTimeline& timeline = *timeline_;
    // If the anchor frame lies at 2.0 s with stream time 100.0, a packet at 100.5 lands at 2.5 s.
    // While there is no anchor, as after clearAnchor, the host time since the start of the series
    // is used.
    MediaTime time = timeline.anchorStreamTime
                         ? timeline.time(timeline.anchorFrame) + (packet.streamTime - *timeline.anchorStreamTime)
                         : packet.hostTime - timeline.startHostTime;
    TimedAudioPacket timed{packet, time};
    sinks_.emit([&](CaptureSink& sink) { sink.didReceiveAudio(*this, timed); });
}

void CaptureSession::handleFailure(const CaptureDevice* sender, const CaptureError& error) {
    std::string message = error.message();
    AppLog::shared().error(LogCategory::capture, [&] { return "Device error: " + message; });
    if (!device_) return;
    auto failed = knownDevice(sender);
    if (!failed) return;
    // Only a hardware error during a running series is retried; the series stays open meanwhile,
    // so pictures after the restart continue it. Other errors end the capture at once.
    if (error.kind() == CaptureError::Kind::hardware && timeline_ && wantedDeviceID_) {
        setSignal(SignalStatus::noSignal());
        setState(CaptureState::reconnecting());
        scheduleRetry(failed, 1, message);
        return;
    }
    giveUp(message);
}

void CaptureSession::giveUp(const std::string& message) {
    stopDeviceLocked();
    // Without a wanted device neither a resume nor a removal can bring the session back to life;
    // it takes a new start or adoptRunning.
    wantedDeviceID_.reset();
    setSignal(SignalStatus::noSignal());
    setState(CaptureState::error(message));
}

void CaptureSession::scheduleRetry(const std::shared_ptr<CaptureDevice>& device, int attempt, std::string message) {
    // Waits 1, 2, 4 and 8 s for attempts 1 to 4, then 10 s, since 16 is cut to the limit. The
    // attempt must be at least 1, or the shift count would be negative.
    int64_t delaySeconds = std::min<int64_t>(int64_t(1) << (attempt - 1), 10);
    AppLog::shared().warning(LogCategory::capture, [&] {
        return fmt::format("Restarting {} in {} s (attempt {} of {})", device->info().name, delaySeconds, attempt,
                           maxRestartAttempts);
    });
    // The device is held weakly, so a pending retry does not keep it alive.
    queue_.asyncAfter(delaySeconds * nanosPerSecond,
                      [this, weak = std::weak_ptr<CaptureDevice>(device), attempt, message = std::move(message)] {
                          if (!drained_) runRetry(weak, attempt, message);
                      });
}

void CaptureSession::runRetry(const std::weak_ptr<CaptureDevice>& weak, int attempt, const std::string& message) {
    auto device = weak.lock();
    // Ends the schedule when anything moved on meanwhile: a stop, a new start, a resume of
    // another object, a hand-over.
    if (state().kind() != CaptureState::Kind::reconnecting || !device || device_ != device || !wantedDeviceID_ ||
        device->info().id != *wantedDeviceID_)
        return;
    // The failed device is stopped first, so that the start below begins from a stopped device.
    device->stop();
    device->setDelegate(weak_from_this());
    clearAnchor();
    try {
        device->start(configuration_);
    } catch (const std::exception&) {
        // Gives up with the message of the error that began the retries, not that of the last
        // failed start.
        if (attempt >= maxRestartAttempts) giveUp(message);
        else scheduleRetry(device, attempt + 1, message);
        return;
    }
    setState(CaptureState::capturing());
    AppLog::shared().notice(LogCategory::capture,
                            [&] { return "Capture resumed on " + device->info().name + " after a device error"; });
}

void CaptureSession::handleRemoval(const CaptureDevice* sender, const std::string& name) {
    // While a device is in use, the removal of another one does not concern the session.
    if (device_ && device_.get() != sender) return;
    if (!device_ && !wantedDeviceID_) {
        // Nothing is waiting for a device here (idle, or given up): reconnecting would never end,
        // because only the wanted device can resume the session.
        AppLog::shared().info(LogCategory::device,
                              [&] { return "Capture device removed: " + name + " (no input is waiting for it)"; });
        return;
    }
    AppLog::shared().warning(LogCategory::device,
                             [&] { return "Capture device removed: " + name + ". Waiting for it to return."; });
    if (device_) {
        // The device is released without a stop. The wanted id, the series and its timeline all
        // stay, so resume can continue the same series.
        device_->setDelegate({});
        device_.reset();
    }
    setSignal(SignalStatus::noSignal());
    setState(CaptureState::reconnecting());
}

void CaptureSession::clearAnchor() {
    // Drops only the link to the device's stream clock; the start time and the frames placed so
    // far remain, so numbering goes on from there.
    if (timeline_) timeline_->anchorStreamTime.reset();
}

}  // namespace velmorant
