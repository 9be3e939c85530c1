/*
 * Joins several capture inputs into one capture device, which either hands the live input's
 * pictures and sound straight to the delegate and the Program bus, or ticks on a clock of its own
 * or the Program's. Adding a second input to a running pass-through asks for the clock, which
 * takes over at the live input's next picture, at a cut or transition, or after a timeout. State
 * shared between threads sits behind lock_, while run_ and looks_ are changed on queue_. Delegates
 * are called, and devices started and stopped, with the lock let go.
 */
#include "program/Switcher.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "base/EngineOwnership.h"
#include "capture/PlaceholderCaptureDevice.h"
#include "diagnostics/AppLog.h"
#include "program/SwitcherKeepsLast.h"
#include "program/SwitcherLiveAware.h"

namespace velmorant {

namespace {

// Marks the devices that stay at the end of the input list and do not count against maxInputs.
bool keepsLast(const CaptureDevice& device) { return dynamic_cast<const SwitcherKeepsLast*>(&device) != nullptr; }

/// Frame rates a clock can tick at: a positive, finite period.
bool hasTickablePeriod(const CaptureFormat& format) {
    return format.frameRate.duration >= 1 && format.frameRate.timescale >= 1;
}

// Seconds per picture: 1001/60000 gives about 0.01668. The format must have passed
// hasTickablePeriod, since a timescale of zero would divide by zero.
double periodOf(const CaptureFormat& format) {
    return double(format.frameRate.duration) / double(format.frameRate.timescale);
}

/// Depths the output packets can carry; another depth runs as 32-bit, with a warning.
int64_t supportedBitDepth(int64_t depth) {
    if (depth == 16 || depth == 24 || depth == 32) return depth;
    AppLog::shared().warning(LogCategory::capture, [&] {
        return "Switcher: audio bit depth " + std::to_string(depth) + " is not supported; using 32";
    });
    return 32;
}

}  // namespace

// A hand-set position wins over time. Otherwise the result is elapsed time over duration, held to
// 0 to 1, and a reversing run counts down: 0.3 s into a 1 s mix gives 0.3, or 0.7 when reversing.
// Durations under a millisecond count as one, so nothing divides by zero.
double Switcher::Transition::progress(double now) const {
    if (manual) return std::clamp(*manual, 0.0, 1.0);
    double p = (now - startHost) / std::max(duration, 0.001);
    if (reversing) p = 1 - p;
    return std::clamp(p, 0.0, 1.0);
}

std::shared_ptr<Switcher> Switcher::create(HostClock& clock) {
    auto* switcher = new Switcher(clock);
    return shareEngine(switcher, switcher->queue_);
}

Switcher::Switcher(HostClock& clock) : SwitcherDeviceBase(clock), configuration_(defaultConfiguration()) {}

Switcher::~Switcher() { shutdown(); }

// Moving the timer out under the lock leaves it with one owner, so this and stop() cannot both
// take it. It is then stopped without lock_ held.
void Switcher::willShutDown() {
    std::unique_ptr<RepeatingTimer> timer;
    {
        std::lock_guard guard(lock_);
        timer = std::move(timer_);
    }
    if (timer) timer->stop();
    mix_.disconnectAll();
}

// The switcher's own default is the standard capture configuration (1080p59.94, 8 × 32-bit).
CaptureConfiguration Switcher::defaultConfiguration() { return CaptureConfiguration::standard(); }

CaptureDeviceInfo Switcher::info() const {
    CaptureDeviceInfo i;
    i.id = CaptureDeviceID{CaptureManufacturer::mock, "switcher"};
    i.name = "Switcher";
    i.modelName = "Velmorant Vazaro Switcher";
    i.busName = "Software";
    i.inputs = {CaptureConnection::virtual_};
    i.maxAudioChannels = 2;
    i.supportsFormatDetection = true;
    return i;
}

// MARK: wiring

void Switcher::setPreviewOutput(std::shared_ptr<VideoFrameStore> store) {
    std::lock_guard guard(lock_);
    previewOutput_ = std::move(store);
}
std::shared_ptr<VideoFrameStore> Switcher::previewOutput() const {
    std::lock_guard guard(lock_);
    return previewOutput_;
}
// Held weakly, so the switcher does not keep the bus alive; users lock it first and skip it when
// it is gone.
void Switcher::setProgramBus(std::weak_ptr<ProgramBus> bus) {
    std::lock_guard guard(lock_);
    programBus_ = std::move(bus);
}
// enterClockedMode reads this to decide whether to make a timer. Setting it later neither makes
// nor stops one.
void Switcher::setDrivenByProgramClock(bool driven) {
    std::lock_guard guard(lock_);
    drivenByProgramClock_ = driven;
}
bool Switcher::drivenByProgramClock() const {
    std::lock_guard guard(lock_);
    return drivenByProgramClock_;
}
// When set, addInput leaves the live bus empty and fills the preview, and removing the live input
// puts no other input on air.
void Switcher::setStartsInPreview(bool startsInPreview) {
    std::lock_guard guard(lock_);
    startsInPreview_ = startsInPreview;
}
bool Switcher::startsInPreview() const {
    std::lock_guard guard(lock_);
    return startsInPreview_;
}
// Ranks below a format that has already passed through in the run, so setting it does not change a
// series under way.
void Switcher::setFixedOutputFormat(std::optional<CaptureFormat> format) {
    std::lock_guard guard(lock_);
    fixedOutputFormat_ = std::move(format);
}
std::optional<CaptureFormat> Switcher::fixedOutputFormat() const {
    std::lock_guard guard(lock_);
    return fixedOutputFormat_;
}
void Switcher::setRecordsInputs(bool records) {
    std::lock_guard guard(lock_);
    recordsInputs_ = records;
}
bool Switcher::recordsInputs() const {
    std::lock_guard guard(lock_);
    return recordsInputs_;
}
void Switcher::setRecordedInputID(std::optional<Uuid> id) {
    std::lock_guard guard(lock_);
    recordedInputID_ = id;
}
std::optional<Uuid> Switcher::recordedInputID() const {
    std::lock_guard guard(lock_);
    return recordedInputID_;
}
void Switcher::setSoloIDs(std::set<Uuid> ids) {
    std::lock_guard guard(lock_);
    soloIDs_ = std::move(ids);
}
std::set<Uuid> Switcher::soloIDs() const {
    std::lock_guard guard(lock_);
    return soloIDs_;
}
void Switcher::setBusOutputs(std::map<AudioBus, AudioBusOutput> outputs) {
    std::lock_guard guard(lock_);
    busOutputs_ = std::move(outputs);
}
std::map<AudioBus, AudioBusOutput> Switcher::busOutputs() const {
    std::lock_guard guard(lock_);
    return busOutputs_;
}

// MARK: inputs and buses

std::shared_ptr<SwitcherInput> Switcher::addInput(std::shared_ptr<CaptureDevice> device,
                                                  CaptureConfiguration configuration, std::optional<std::string> name,
                                                  Uuid id) {
    if (!device) throw CaptureError::deviceNotFound();
    auto input = std::make_shared<SwitcherInput>(id, device, std::move(configuration), std::move(name), clock_);
    const bool last = keepsLast(*device);
    const CaptureDeviceID deviceID = device->info().id;
    bool capturing = false;
    size_t number = 0, count = 0;
    {
        std::lock_guard guard(lock_);
        if (!last) {
            // Devices that keep last are not counted, so one can still join when maxInputs others
            // are present.
            const auto counted = std::count_if(inputs_.begin(), inputs_.end(),
                                               [](const auto& other) { return !keepsLast(*other->device); });
            if (size_t(counted) >= maxInputs)
                throw CaptureError::startFailed("The switcher takes up to " + std::to_string(maxInputs) + " inputs.");
        }
        // Two device objects with the same device id count as one input. Both refusals come before
        // the list is touched, so a failed add leaves the switcher as it was.
        for (const auto& other : inputs_)
            if (other->device->info().id == deviceID || other->id == id)
                throw CaptureError::startFailed(input->name() + " is already an input.");
        // With A, B and a keeps-last device K in the list, a new C goes in before K and is logged
        // as number 3.
        auto at = inputs_.end();
        if (!last && !inputs_.empty() && keepsLast(*inputs_.back()->device)) at = std::prev(inputs_.end());
        at = inputs_.insert(at, input);
        linkInputLocked(input);
        if (!liveID_ && !startsInPreview_) liveID_ = id;
        else if (!previewID_) previewID_ = id;
        capturing = capturing_;
        number = size_t(at - inputs_.begin()) + 1;
        count = inputs_.size();
    }
    LockOrder::assertNoneHeld("calling an input device");
    // The delegate is in place before the device starts, so its first pictures already reach the
    // input.
    device->setDelegate(input);
    if (capturing) {
        startOnControlQueue(input);
        // From two inputs on, a lone pass-through has to end. requestClock returns at once when
        // the clock is already on or asked for.
        if (count >= 2) requestClock();
    }
    const std::string inputName = input->name();
    AppLog::shared().notice(LogCategory::capture,
                            [&] { return "Switcher: added input " + std::to_string(number) + " " + inputName; });
    publishState();
    return input;
}

// Changes the list and buses in one locked step, then detaches and stops the device outside it.
// The local shared_ptr keeps the input alive after it leaves the list; an unknown id is ignored.
void Switcher::removeInput(const Uuid& id) {
    std::shared_ptr<SwitcherInput> removed;
    std::shared_ptr<SwitcherInput> newLive;
    bool wasLive = false;
    Connection link;
    {
        std::lock_guard guard(lock_);
        auto it = findLocked(id);
        if (it == inputs_.end()) return;
        removed = *it;
        inputs_.erase(it);
        strips_.erase(id);
        link = unlinkInputLocked(*removed);
        wasLive = liveID_ == id;
        if (wasLive) {
            // With A live, B in preview and C as the third, removing A puts B live and then C in
            // preview. If there is no preview, the first input left takes over.
            if (startsInPreview_) liveID_.reset();
            else if (previewID_) liveID_ = previewID_;
            else liveID_ = inputs_.empty() ? std::nullopt : std::optional<Uuid>(inputs_.front()->id);
        }
        // Two empty ids also compare equal, so with nothing live an empty preview is refilled from
        // the first input.
        if (previewID_ == id || previewID_ == liveID_) {
            previewID_.reset();
            for (const auto& input : inputs_)
                if (input->id != liveID_) {
                    previewID_ = input->id;
                    break;
                }
        }
        // A mix needs both of its inputs, so losing either one ends it at once.
        if (transition_ && (transition_->from == id || transition_->to == id)) transition_.reset();
        if (wasLive && liveID_) newLive = liveInputLocked();
    }
    LockOrder::assertNoneHeld("calling an input device");
    // Clears the delegate only while it is still this input, so a device handed to another
    // delegate in the meantime keeps that one.
    if (removed->device->delegate() == removed) removed->device->setDelegate({});
    link.disconnect();
    // The job holds the device, which therefore lives until its stop has run, possibly after this
    // method has returned.
    control_.async([device = removed->device] { device->stop(); });
    if (newLive) announce(newLive.get(), nullptr);
    const std::string name = removed->name();
    AppLog::shared().notice(LogCategory::capture, [&] { return "Switcher: removed input " + name; });
    publishState();
}

void Switcher::renameInput(const Uuid& id, std::string name) {
    for (const auto& input : inputs())
        if (input->id == id) input->setName(std::move(name));
    publishState();
}

void Switcher::setAudio(const Uuid& id, SwitcherAudioSetting setting) {
    for (const auto& input : inputs()) {
        if (input->id != id) continue;
        // An unchanged setting returns early, so no state is published for nothing.
        if (input->audioSetting() == setting) return;
        input->setAudioSetting(std::move(setting));
        publishState();
        return;
    }
}

void Switcher::updateConfiguration(const Uuid& id, CaptureConfiguration configuration) {
    std::shared_ptr<SwitcherInput> input;
    bool capturing = false;
    {
        std::lock_guard guard(lock_);
        auto it = findLocked(id);
        if (it == inputs_.end()) return;
        input = *it;
        input->setConfiguration(std::move(configuration));
        capturing = capturing_;
    }
    // While nothing captures, storing the configuration is enough, because start() reads it from
    // the input. Otherwise the stop is queued ahead of the start, and the device opens again with
    // the new values.
    if (!capturing) return;
    control_.async([device = input->device] { device->stop(); });
    startOnControlQueue(input);
}

void Switcher::setPreview(const Uuid& id) {
    {
        std::lock_guard guard(lock_);
        // Refusing the live input keeps the two buses on different inputs; choosing the current
        // preview again publishes nothing.
        if (findLocked(id) == inputs_.end() || liveID_ == id || previewID_ == id) return;
        previewID_ = id;
    }
    publishState();
}

// The caller holds lock_. Null when nothing is live, since no input's id equals an empty optional.
std::shared_ptr<SwitcherInput> Switcher::liveInputLocked() const {
    for (const auto& input : inputs_)
        if (input->id == liveID_) return input;
    return nullptr;
}

// Swaps the buses: with A live and B in preview, B goes live and A becomes the preview, so a
// second cut returns to A. If nothing was live, the preview ends up empty. A running transition is
// dropped.
void Switcher::cut() {
    // Has to come before lock_ is taken: it waits for work on queue_ that takes the same lock.
    startClockIfPassingThrough();
    std::shared_ptr<SwitcherInput> shown, hidden, abandoned;
    {
        std::lock_guard guard(lock_);
        if (!previewID_ || previewID_ == liveID_) return;
        const Uuid target = *previewID_;
        const std::optional<Uuid> oldLive = liveID_;
        std::optional<Uuid> abandonedID;
        // An input being mixed in has already been told it is shown. If A is live, a mix to B is
        // running and cutTo picks C, then C goes live, A becomes the preview and B must hear that
        // it is hidden.
        if (transition_ && transition_->to != target) abandonedID = transition_->to;
        liveID_ = target;
        previewID_ = oldLive;
        transition_.reset();
        for (const auto& input : inputs_) {
            if (input->id == target) shown = input;
            if (oldLive && input->id == *oldLive) hidden = input;
            if (abandonedID && input->id == *abandonedID) abandoned = input;
        }
    }
    LockOrder::assertNoneHeld("telling inputs they are shown");
    announce(shown.get(), hidden.get());
    if (abandoned && abandoned != shown)
        if (auto* aware = dynamic_cast<SwitcherLiveAware*>(abandoned->device.get())) aware->switcherDidHide();
    const std::string name = shown ? shown->name() : "?";
    AppLog::shared().info(LogCategory::capture, [&] { return "Switcher: cut to " + name; });
    publishState();
}

// Makes the input the preview and cuts, so the old live input ends up in preview and the former
// preview loses its place. An unknown or already live id does nothing.
void Switcher::cutTo(const Uuid& id) {
    {
        std::lock_guard guard(lock_);
        if (findLocked(id) == inputs_.end() || liveID_ == id) return;
        previewID_ = id;
    }
    cut();
}

// Records a timed mix towards the preview without swapping the buses here. The call is ignored
// while another mix runs or when there is no separate preview.
void Switcher::transition(SwitcherTransitionKind kind, double duration) {
    startClockIfPassingThrough();
    std::shared_ptr<SwitcherInput> target;
    {
        std::unique_lock guard(lock_);
        if (!previewID_ || previewID_ == liveID_ || transition_) return;
        // Without the clock there are no ticks to mix on, so the request becomes a cut. The test
        // `!(duration > 0)` catches NaN as well as zero and negative values. The lock is released
        // first because cut() takes it.
        if (!clocked_ || !(duration > 0)) {
            guard.unlock();
            cut();
            return;
        }
        transition_ = Transition{liveID_, *previewID_, kind, nowSeconds(), duration, std::nullopt, false};
        for (const auto& input : inputs_)
            if (input->id == *previewID_) target = input;
    }
    // The incoming input is told it is shown as the mix begins; none is told it is hidden, since
    // the old one still takes part.
    if (target) announce(target.get(), nullptr);
    publishState();
}

// Starts a mix that stands at position 0 until setManualPosition moves it. The duration of 1.0 has
// no effect while a manual position is set, and releaseManualTransition replaces it. False means
// no mix was begun.
bool Switcher::beginManualTransition(SwitcherTransitionKind kind) {
    startClockIfPassingThrough();
    std::shared_ptr<SwitcherInput> target;
    {
        std::lock_guard guard(lock_);
        if (!clocked_ || !previewID_ || previewID_ == liveID_ || transition_) return false;
        transition_ = Transition{liveID_, *previewID_, kind, nowSeconds(), 1.0, 0.0, false};
        for (const auto& input : inputs_)
            if (input->id == *previewID_) target = input;
    }
    if (target) announce(target.get(), nullptr);
    publishState();
    return true;
}

void Switcher::setManualPosition(double position) {
    std::lock_guard guard(lock_);
    if (!transition_ || !transition_->manual) return;
    // std::clamp would let NaN through, so a position that is not finite becomes 0 first; that
    // includes positive infinity.
    transition_->manual = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
}

// Turns a hand-held mix into a timed one that goes on from the same position: from 0.5 up it runs
// to the end, below that it runs back to the start. The duration is that of a whole mix, at least
// 0.05 s, so the rest takes only its share.
void Switcher::releaseManualTransition(double duration) {
    std::lock_guard guard(lock_);
    if (!transition_ || !transition_->manual) return;
    double m = *transition_->manual;
    transition_->manual.reset();
    transition_->duration = std::isfinite(duration) ? std::max(duration, 0.05) : 0.05;
    if (m >= 0.5) {
        transition_->reversing = false;
    } else {
        transition_->reversing = true;
        m = 1 - m;
    }
    // Backdates the start so that progress() does not jump. Released at 0.3 with a duration of 2
    // s, m becomes 0.7 and the start lies 1.4 s back; progress is then 1 - 1.4 / 2 = 0.3 and falls
    // from there.
    transition_->startHost = nowSeconds() - transition_->duration * m;
}

std::optional<Switcher::Transition> Switcher::currentTransition() const {
    std::lock_guard guard(lock_);
    return transition_;
}

std::shared_ptr<StripMeters> Switcher::meters(const Uuid& id) const {
    std::lock_guard guard(lock_);
    auto it = strips_.find(id);
    return it == strips_.end() ? nullptr : it->second->meters();
}

// The caller holds lock_. The strip is made on first use. The reference points into strips_, where
// removeInput may erase the entry, so copy the pointer before letting the lock go.
const std::shared_ptr<AudioStripProcessor>& Switcher::stripLocked(const Uuid& id) {
    auto& strip = strips_[id];
    if (!strip) strip = std::make_shared<AudioStripProcessor>(clock_);
    return strip;
}

// MARK: start, stop, take over

bool Switcher::isRealInput(const SwitcherInput& input) {
    // A lone real input may pass straight through from the start, and the first real one can
    // supply the clock's format.
    return !dynamic_cast<const PlaceholderCaptureDevice*>(input.device.get()) &&
           !dynamic_cast<const SwitcherLiveAware*>(input.device.get());
}

// Ends any earlier run, then starts every input. One that starts is enough for the run to go on;
// with no inputs, or none that starts, it throws and is no longer capturing.
void Switcher::start(const CaptureConfiguration& configuration) {
    stop();
    std::vector<std::shared_ptr<SwitcherInput>> inputs;
    int64_t generation = 0;
    CaptureConfiguration runConfiguration = configuration;
    // Worked out before the lock is taken, because an unsupported depth writes a log line.
    runConfiguration.audioBitDepth = supportedBitDepth(configuration.audioBitDepth);
    {
        std::lock_guard guard(lock_);
        configuration_ = runConfiguration;
        // A new generation makes switch-overs still queued for an earlier run return without
        // effect.
        generation = ++generation_;
        lastPassThroughStreamTime_ = MediaTime::invalid();
        seriesFormat_.reset();
        activeFormat_.reset();
        outputFormat_.reset();
        emitsAudio_ = configuration.audioChannels > 0;
        clocked_ = false;
        passThroughWhileWaiting_ = false;
        capturing_ = true;
        // Only a single real input that is live begins as pass-through. Several inputs, a lone
        // input that is not real, or an empty live bus wait for the clock, and nothing passes
        // meanwhile.
        wantsClock_ = !(inputs_.size() == 1 && isRealInput(*inputs_.front()) && liveID_);
        inputs = inputs_;
    }
    if (inputs.empty()) {
        {
            std::lock_guard guard(lock_);
            capturing_ = false;
            wantsClock_ = false;
        }
        throw CaptureError::startFailed("Add an input to the switcher first.");
    }
    prepareRunOnQueue();
    std::exception_ptr firstError;
    int started = 0;
    for (const auto& input : inputs) {
        input->device->setDelegate(input);
        // A device that fails is marked and skipped so the others still get their turn. The first
        // error is kept, to be thrown again if none of them starts.
        try {
            input->device->start(input->configuration());
            ++started;
        } catch (const std::exception& error) {
            markStartFailed(*input, error);
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (started == 0) {
        {
            std::lock_guard guard(lock_);
            capturing_ = false;
            wantsClock_ = false;
        }
        publishState();
        if (firstError) std::rethrow_exception(firstError);
        throw CaptureError::startFailed("No switcher input could start.");
    }
    const bool anyReal = std::any_of(inputs.begin(), inputs.end(), [](const auto& i) { return isRealInput(*i); });
    bool hasLive = false;
    std::shared_ptr<SwitcherInput> live;
    {
        std::lock_guard guard(lock_);
        hasLive = liveID_.has_value();
        live = liveInputLocked();
    }
    // Without a real input no picture will come to name a format, so the clock is entered right
    // away. Otherwise the first real input's picture decides, with the timeout as the limit. A
    // lone live real input needs neither.
    if (!anyReal) {
        // Queued work holds the switcher weakly, so it does not keep it alive and does nothing
        // once it is gone.
        std::weak_ptr<Switcher> weak = self();
        queue_.async([weak, generation] {
            if (auto s = weak.lock()) s->enterClockedMode(generation, std::nullopt);
        });
    } else if (inputs.size() > 1 || !hasLive) {
        scheduleClockTimeout(generation);
    }
    if (live) announce(live.get(), nullptr);
    AppLog::shared().notice(LogCategory::capture,
                            [&] { return "Switcher start: " + std::to_string(inputs.size()) + " input(s)"; });
    publishState();
}

// Resets run_ on the queue where the clock works, not on the caller's thread. start() posts this
// before any switch-over, so the reset cannot wipe the stream time that enterClockedMode sets.
void Switcher::prepareRunOnQueue() {
    std::weak_ptr<Switcher> weak = self();
    queue_.async([weak] {
        if (auto s = weak.lock()) {
            s->run_.nextStreamTime = MediaTime::invalid();
            s->run_.audioRemainder = 0;
            s->looks_.warmUpBlend();
        }
    });
}

void Switcher::stop() {
    LockOrder::assertNoneHeld("stopping the switcher");
    std::unique_ptr<RepeatingTimer> timer;
    bool wasCapturing = false;
    {
        std::lock_guard guard(lock_);
        wasCapturing = capturing_;
        // From here passesThroughLocked refuses pictures from devices that are still running, and
        // the raised generation voids queued switch-overs.
        capturing_ = false;
        ++generation_;
        clocked_ = false;
        wantsClock_ = false;
        transition_.reset();
        signalStatus_ = SignalStatus::unknown();
        timer = std::move(timer_);
    }
    if (!wasCapturing) return;
    if (timer) timer->stop();
    timer.reset();
    // Empty jobs wait until earlier work on both queues is done. Without them a device start
    // queued earlier could still follow the stops below and leave that device running.
    queue_.sync([] {});
    control_.sync([] {});
    for (const auto& input : inputs()) input->device->stop();
    AppLog::shared().notice(LogCategory::capture, [] { return std::string("Switcher stop"); });
    publishState();
}

void Switcher::adoptRunning(std::shared_ptr<CaptureDevice> device, CaptureConfiguration configuration, Uuid id,
                            std::string name, MediaTime lastStreamTime) {
    // Takes over a device that is already capturing, without starting or stopping it. It goes
    // first in the list and live, and the run begins as pass-through. The last stream time comes
    // along so that a later clock continues the same timeline.
    if (!device) return;
    auto input = std::make_shared<SwitcherInput>(id, device, configuration, name, clock_);
    const std::optional<CaptureFormat> active = device->activeFormat();
    const SignalStatus signal = device->signalStatus();
    const int64_t maxChannels = device->info().maxAudioChannels;
    configuration.audioBitDepth = supportedBitDepth(configuration.audioBitDepth);
    {
        std::lock_guard guard(lock_);
        inputs_.insert(inputs_.begin(), input);
        linkInputLocked(input);
        // The former live input steps down to preview only when that place is empty.
        if (liveID_ && !previewID_) previewID_ = liveID_;
        liveID_ = id;
        emitsAudio_ = maxChannels != 0 && configuration.audioChannels > 0;
        configuration_ = std::move(configuration);
        ++generation_;
        capturing_ = true;
        clocked_ = false;
        wantsClock_ = false;
        lastPassThroughStreamTime_ = lastStreamTime;
        // Without an active format the duration stays invalid, and enterClockedMode then falls
        // back on the output format's frame duration.
        lastPassThroughDuration_ = active ? active->frameRate.frameDurationTime() : MediaTime::invalid();
        lastPassThroughAt_ = nowSeconds();
        seriesFormat_ = active;
        activeFormat_ = active;
        signalStatus_ = signal;
    }
    prepareRunOnQueue();
    // Set once the state above is ready, since pictures may arrive from here on and must find the
    // pass-through open.
    device->setDelegate(input);
    AppLog::shared().notice(LogCategory::capture, [&] { return "Switcher: took over " + name + " while recording"; });
    publishState();
}

// MARK: clocked mode

void Switcher::requestClock() {
    // Moves a running pass-through towards the clock. The live input keeps passing until
    // enterClockedMode runs, so the output has no gap while it waits.
    int64_t generation = 0;
    std::optional<CaptureFormat> series;
    {
        std::lock_guard guard(lock_);
        if (!capturing_ || clocked_ || wantsClock_) return;
        wantsClock_ = true;
        passThroughWhileWaiting_ = true;
        generation = generation_;
        series = seriesFormat_;
    }
    // Has the buffers made while live pictures still pass, ahead of the switch-over. A format that
    // cannot be ticked is left for enterClockedMode to replace.
    if (series && hasTickablePeriod(*series)) {
        std::weak_ptr<Switcher> weak = self();
        queue_.async([weak, format = *series] {
            if (auto s = weak.lock()) s->looks_.makeBuffers(format);
        });
    }
    scheduleClockTimeout(generation);
}

void Switcher::scheduleClockTimeout(int64_t generation) {
    // Covers a run whose awaited picture never comes. It needs no cancelling: if the clock is
    // already on or the run is over, enterClockedMode returns at once.
    std::weak_ptr<Switcher> weak = self();
    queue_.asyncAfter(HostTime::fromSeconds(clockTimeout), [weak, generation] {
        if (auto s = weak.lock()) s->enterClockedMode(generation, std::nullopt);
    });
}

// Brings a waiting switch-over forward and waits for it, so a cut or transition finds the clock
// on. It does nothing for a run that has not asked for the clock or has passed no pictures
// through.
void Switcher::startClockIfPassingThrough() {
    int64_t generation = 0;
    {
        std::lock_guard guard(lock_);
        if (!(capturing_ && wantsClock_ && !clocked_ && passThroughWhileWaiting_)) return;
        generation = generation_;
    }
    LockOrder::assertNoneHeld("waiting for the switcher's queue");
    queue_.sync([&] { enterClockedMode(generation, std::nullopt); });
}

// Runs on queue_. A picture, the timeout and a cut may all ask for the clock in one run; testing
// and setting clocked_ under one lock lets the first through and turns the others away. From then
// on passesThroughLocked refuses the live input.
void Switcher::enterClockedMode(int64_t generation, std::optional<CaptureFormat> hint) {
    CaptureFormat format;
    std::shared_ptr<SwitcherInput> live;
    MediaTime lastStreamTime, lastDuration;
    double lastAt = 0;
    bool driven = false;
    std::optional<std::string> unclockable;
    {
        std::lock_guard guard(lock_);
        if (!capturing_ || clocked_ || !wantsClock_ || generation != generation_) return;
        clocked_ = true;
        wantsClock_ = false;
        live = liveInputLocked();
        std::shared_ptr<SwitcherInput> firstReal;
        for (const auto& input : inputs_)
            if (isRealInput(*input)) {
                firstReal = input;
                break;
            }
        lastStreamTime = lastPassThroughStreamTime_;
        lastDuration = lastPassThroughDuration_;
        lastAt = lastPassThroughAt_;
        // The first format known wins, and one that already passed through comes first, so a
        // series keeps its format across the switch-over. The hint is the format of the picture
        // that brought the clock on.
        std::optional<CaptureFormat> chosen = seriesFormat_;
        if (!chosen) chosen = fixedOutputFormat_;
        if (!chosen) chosen = hint;
        if (!chosen && firstReal) chosen = firstReal->state(1).format;
        if (!chosen && firstReal) chosen = firstReal->configuration().format;
        if (!chosen) chosen = configuration_.format;
        format = *chosen;
        // A zero or negative rate has no usable period, so the default format replaces it. The old
        // rate is kept as text, to be logged after the lock is let go.
        if (!hasTickablePeriod(format)) {
            unclockable = std::to_string(format.frameRate.duration) + "/" + std::to_string(format.frameRate.timescale);
            format = defaultConfiguration().format;
        }
        outputFormat_ = format;
        activeFormat_ = format;
        signalStatus_ = SignalStatus::locked(format);
        driven = drivenByProgramClock_;
    }
    if (unclockable)
        AppLog::shared().error(LogCategory::capture, [&] {
            return "Switcher: output frame rate " + *unclockable + " cannot be clocked; using " + format.description();
        });
    // Every input starts from fresh sound: what one buffered while the switcher was not on
    // its clock is old, and matching pictures to it would pick them from that far back.
    for (const auto& input : inputs()) input->resetAudio();
    looks_.makeBuffers(format);
    looks_.warmUpBlend();

    const double period = periodOf(format);
    // The first tick is due one whole period from now.
    run_.clockStartHost = nowSeconds() + period;
    run_.ticksEmitted = 0;
    run_.inputsFollowingSound.clear();
    run_.lastDueAt.reset();
    run_.audioRemainder = 0;
    // The fraction is cut off: a period of 1001/60000 s holds 800.8 sample frames and gives 800,
    // while 1/25 s gives exactly 1920.
    run_.tickSoundFrames = int64_t(48000.0 * period);
    mix_.reset();
    if (lastStreamTime.isNumeric()) {
        const MediaTime d = lastDuration.isNumeric() ? lastDuration : format.frameRate.frameDurationTime();
        // Counts the periods between the last passed picture and the first tick, so stream time
        // carries on. At 50 pictures a second, with the last one 0.03 s ago and the first tick
        // 0.02 s ahead, 0.05 / 0.02 = 2.5 gives 2 durations. At least 1 keeps time moving forward,
        // and the upper limit keeps the conversion to an integer in range.
        const double elapsed = std::floor((run_.clockStartHost - lastAt) / period);
        const int64_t n = int64_t(std::clamp(std::isfinite(elapsed) ? elapsed : 1.0, 1.0, 2147483647.0));
        run_.nextStreamTime = lastStreamTime + MediaTime::make(d.value * n, d.timescale);
    } else {
        run_.nextStreamTime = MediaTime::make(0, format.frameRate.timescale);
    }
    LockOrder::assertNoneHeld("telling the recording the switcher's signal");
    // The delegate hears of the locked output format before the switcher's own timer can start.
    if (auto d = delegate()) d->signalDidChange(*this, SignalStatus::locked(format));

    if (driven) {
        AppLog::shared().notice(LogCategory::capture,
                                [&] { return "Switcher: on the Program clock at " + format.description(); });
        publishState();
        return;
    }
    {
        std::lock_guard guard(lock_);
        // Checked again because stop() may have run since the lock was let go; a timer made now
        // would outlast its run.
        if (!capturing_ || generation != generation_) return;
        std::weak_ptr<Switcher> weak = self();
        timer_ = std::make_unique<RepeatingTimer>(
            "switcher.timer", format.frameRate.duration, format.frameRate.timescale, timerLeewayNanos,
            [weak](uint64_t) {
                if (auto s = weak.lock()) s->tick(false, s->nowSeconds());
            },
            clock_, &queue_);
        // Started under the lock, so that `stop` never takes out a timer that starts later; its
        // handler runs on this queue, after this returns.
        timer_->start();
    }
    AppLog::shared().notice(LogCategory::capture, [&] { return "Switcher: own clock at " + format.description(); });
    publishState();
}

bool Switcher::hasOwnTimer() const {
    std::lock_guard guard(lock_);
    return timer_ != nullptr;
}

// MARK: what the inputs tell

bool Switcher::passesThroughLocked(const SwitcherInput& input) const {
    // The caller holds lock_. The live input passes while no clock is wanted, and also while one
    // is awaited after pictures have already gone out. A run that starts out waiting passes
    // nothing.
    return capturing_ && !clocked_ && liveID_ == input.id && (!wantsClock_ || passThroughWhileWaiting_);
}

void Switcher::inputDidReceiveFrame(const CaptureFrame& frame, SwitcherInput& from) {
    bool passes = false, enter = false;
    int64_t generation = 0;
    std::weak_ptr<ProgramBus> bus;
    {
        std::lock_guard guard(lock_);
        passes = passesThroughLocked(from);
        if (passes) {
            // Kept so that enterClockedMode can continue the timeline and format from the last
            // picture that went out.
            lastPassThroughStreamTime_ = frame.streamTime;
            lastPassThroughDuration_ = frame.duration;
            lastPassThroughAt_ = nowSeconds();
            seriesFormat_ = frame.format;
            activeFormat_ = frame.format;
        }
        if (capturing_ && wantsClock_ && !clocked_) {
            // A run already passing pictures switches at the live input's next one, which still
            // goes out below. A run that has shown nothing waits for the first real input to
            // deliver a picture with a valid signal.
            if (passThroughWhileWaiting_) {
                enter = passes;
            } else {
                std::shared_ptr<SwitcherInput> firstReal;
                for (const auto& input : inputs_)
                    if (isRealInput(*input)) {
                        firstReal = input;
                        break;
                    }
                enter = firstReal.get() == &from && frame.hasValidSignal;
            }
        }
        generation = generation_;
        bus = programBus_;
    }
    if (passes) {
        if (auto d = delegate()) d->didReceiveFrame(*this, frame);
        if (auto b = bus.lock())
            b->submitFrame(DisplayFrame{frame.pixelBuffer, frame.format, 0, frame.hostTime, frame.hasValidSignal,
                                        std::nullopt},
                           ProgramSource::live);
    }
    if (enter) {
        std::weak_ptr<Switcher> weak = self();
        // Queued because the switch-over changes run_ and looks_. Further pictures may queue it
        // again before it runs; all but the first find clocked_ set and return.
        queue_.async([weak, generation, hint = frame.format] {
            if (auto s = weak.lock()) s->enterClockedMode(generation, hint);
        });
    }
}

void Switcher::inputDidReceiveAudio(const CaptureAudioPacket& packet, SwitcherInput& from) {
    bool passes = false;
    std::weak_ptr<ProgramBus> bus;
    {
        std::lock_guard guard(lock_);
        passes = passesThroughLocked(from);
        bus = programBus_;
    }
    // Sound from inputs that are not live, and from every input once the clock is on, is not
    // forwarded here.
    if (!passes) return;
    if (auto d = delegate()) d->didReceiveAudio(*this, packet);
    if (auto b = bus.lock()) b->submitAudio(packet, ProgramSource::live);
}

void Switcher::inputDidLoseFrames(SwitcherInput& input, int64_t count) {
    // While a card passes straight through, the recording it feeds numbers its pictures: it
    // must hear of the lost ones to list them missing. On the clock each tick finds them itself.
    bool passes = false;
    {
        std::lock_guard guard(lock_);
        passes = passesThroughLocked(input);
    }
    if (passes)
        if (auto d = delegate()) d->didLoseFrames(*this, count);
}

void Switcher::inputDidChange(SwitcherInput& input, const SignalStatus& signal) {
    bool passes = false;
    {
        std::lock_guard guard(lock_);
        passes = passesThroughLocked(input);
        // On the clock the status set by enterClockedMode stands, so an input's signal change does
        // not alter it or reach the delegate.
        if (passes) signalStatus_ = signal;
    }
    if (passes)
        if (auto d = delegate()) d->signalDidChange(*this, signal);
    publishState();
}

void Switcher::inputDidDetect(const CaptureFormat& format, SwitcherInput& from) {
    bool passes = false;
    {
        std::lock_guard guard(lock_);
        passes = passesThroughLocked(from);
    }
    if (passes)
        if (auto d = delegate()) d->didDetectFormat(*this, format);
    publishState();
}

void Switcher::inputDidFail(SwitcherInput& input, const CaptureError& error) {
    bool own = false;
    {
        std::lock_guard guard(lock_);
        // The failure is the switcher's own only while this input is the whole output. Once the
        // clock is on or wanted, or for an input that is not live, the delegate gets a warning
        // with the input's name.
        own = capturing_ && !clocked_ && !wantsClock_ && liveID_ == input.id;
    }
    if (auto d = delegate()) {
        if (own) d->didFail(*this, error);
        else d->didWarn(*this, input.name() + ": " + error.message());
    }
    publishState();
}

void Switcher::inputWasRemoved(SwitcherInput& input) {
    bool own = false;
    {
        std::lock_guard guard(lock_);
        // Same rule as in inputDidFail: losing the sole source of the output is reported as the
        // switcher's own removal, any other loss as a warning.
        own = capturing_ && !clocked_ && !wantsClock_ && liveID_ == input.id;
    }
    if (auto d = delegate()) {
        if (own) d->captureDeviceWasRemoved(*this);
        else d->didWarn(*this, input.name() + " was disconnected.");
    }
    publishState();
}

void Switcher::inputDidWarn(SwitcherInput& input, const std::string& message) {
    auto d = delegate();
    if (!d) return;
    size_t count = 0;
    {
        std::lock_guard guard(lock_);
        count = inputs_.size();
    }
    // With one input the message goes on as it is; from two on the name tells which input it
    // concerns.
    d->didWarn(*this, count < 2 ? message : input.name() + ": " + message);
}

}  // namespace velmorant
