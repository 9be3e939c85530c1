/*
 * Keeps the switcher's shared state under one lock and does the slow or timed work on two serial
 * queues: ticks run on queue_, device starts and stops on control_. State is read or changed under
 * lock_, and devices, links and listeners are called after it is released. A tick or a device
 * start checks its conditions again when its turn comes, because shutdown, a stop or a replaced
 * input may have come first. Listeners learn of changes through publishState, which takes a fresh
 * snapshot.
 */
#include "program/SwitcherDeviceBase.h"

#include <algorithm>
#include <cassert>

#include "diagnostics/AppLog.h"
#include "program/SwitcherLiveAware.h"

namespace velmorant {

SwitcherDeviceBase::SwitcherDeviceBase(HostClock& clock)
    : clock_(clock),
      queue_(queueLabel, SerialQueue::Priority::userInteractive, clock),
      control_(controlQueueLabel, SerialQueue::Priority::userInitiated, clock) {}

// By the time this runs the derived part is gone, so willShutDown would reach only the empty
// version here. A derived class with its own willShutDown or tick has to call shutdown() before
// its own members go.
SwitcherDeviceBase::~SwitcherDeviceBase() { shutdown(); }

void SwitcherDeviceBase::shutdown() {
    // Draining a queue from its own work would wait for itself. The return comes before call_once,
    // so a later call from another thread can still do the shutdown.
    if (queue_.isCurrent() || control_.isCurrent()) {
        AppLog::shared().error(LogCategory::capture, [] {
            return std::string("SwitcherDevice.shutdown called on the switcher's own queue; ignored");
        });
        return;
    }
    std::call_once(shutdownOnce_, [&] {
        // Set before the drains, so that ticks and starts still queued return without doing
        // anything. Queued stops do not look at the flag and still run.
        shutDown_ = true;
        willShutDown();
        queue_.drain();
        control_.drain();
        stateChanged_.disconnectAll();
        std::unordered_map<const SwitcherInput*, Connection> links;
        {
            // The links are moved out under the lock but ended after it, because ending one waits
            // for a running call that may need lock_.
            std::lock_guard guard(lock_);
            links.swap(inputLinks_);
        }
        links.clear();
    });
}

// MARK: capture-device face

bool SwitcherDeviceBase::isCapturing() const {
    std::lock_guard guard(lock_);
    return capturing_;
}

std::optional<CaptureFormat> SwitcherDeviceBase::activeFormat() const {
    std::lock_guard guard(lock_);
    return activeFormat_;
}

SignalStatus SwitcherDeviceBase::signalStatus() const {
    std::lock_guard guard(lock_);
    return signalStatus_;
}

std::vector<CaptureFormat> SwitcherDeviceBase::supportedFormats(CaptureConnection) const {
    return CaptureFormat::commonFormats();
}

void SwitcherDeviceBase::programClockWillTick(ProgramClock&, double dueAt) {
    // The clock's queue waits for the switcher's queue here; the switcher's queue must never
    // wait for the clock's, or the two would wait for each other.
    assert(!queue_.isCurrent() && "the switcher's queue must not wait for the Program clock");
    // The three flags are read together, and the lock is released before the wait below: work
    // already on the queue may need it.
    bool run = false;
    {
        std::lock_guard guard(lock_);
        run = drivenByProgramClock_ && capturing_ && clocked_;
    }
    if (!run || shutDown_) return;
    queue_.sync([&] {
        if (!shutDown_) tick(true, dueAt);
    });
}

// MARK: inputs

void SwitcherDeviceBase::linkInputLocked(const std::shared_ptr<SwitcherInput>& input) {
    // The input gets only a weak reference, so it does not keep the switcher alive.
    // weak_from_this() is empty until a shared_ptr owns the switcher, so inputs cannot be linked
    // from a constructor.
    inputLinks_[input.get()] = input->connectOwner(weak_from_this());
}

Connection SwitcherDeviceBase::unlinkInputLocked(const SwitcherInput& input) {
    auto it = inputLinks_.find(&input);
    if (it == inputLinks_.end()) return {};
    Connection link = std::move(it->second);
    inputLinks_.erase(it);
    return link;
}

std::vector<std::shared_ptr<SwitcherInput>>::iterator SwitcherDeviceBase::findLocked(const Uuid& id) {
    return std::find_if(inputs_.begin(), inputs_.end(), [&](const auto& input) { return input->id == id; });
}

std::vector<std::shared_ptr<SwitcherInput>> SwitcherDeviceBase::inputs() const {
    std::lock_guard guard(lock_);
    return inputs_;
}

std::shared_ptr<VideoFrameStore> SwitcherDeviceBase::frameStore(const Uuid& id) const {
    // Searches a copy of the list, whose shared pointers keep the inputs alive without holding the
    // lock.
    for (const auto& input : inputs())
        if (input->id == id) return input->frameStore;
    return nullptr;
}

void SwitcherDeviceBase::replaceDevice(const Uuid& id, std::shared_ptr<CaptureDevice> device) {
    if (!device) return;
    std::shared_ptr<SwitcherInput> old;
    std::shared_ptr<SwitcherInput> replacement;
    Connection oldLink;
    bool capturing = false;
    {
        std::lock_guard guard(lock_);
        auto it = findLocked(id);
        if (it == inputs_.end() || (*it)->device == device) return;
        old = *it;
        replacement = std::make_shared<SwitcherInput>(id, device, old->configuration(), old->name(), clock_);
        replacement->setAudioSetting(old->audioSetting());
        // Linked before it enters the list, and swapped under the same lock, so no snapshot shows
        // the position empty or the id twice.
        linkInputLocked(replacement);
        *it = replacement;
        oldLink = unlinkInputLocked(*old);
        capturing = capturing_;
    }
    // The old device's thread may be inside a delivery right now: once its delegate is cleared
    // no new delivery starts, and ending the old input's link waits for one that is running.
    if (old->device->delegate() == old) old->device->setDelegate({});
    oldLink.disconnect();
    device->setDelegate(replacement);
    // Posted before the new device's start; the serial queue therefore finishes the stop first.
    // The task holds the old device itself, not the input.
    if (!shutDown_) control_.async([oldDevice = old->device] { oldDevice->stop(); });
    if (capturing) startOnControlQueue(replacement);
    const std::string name = replacement->name();
    AppLog::shared().notice(LogCategory::capture, [&] { return "Switcher: " + name + " reconnected"; });
    publishState();
}

void SwitcherDeviceBase::announce(const SwitcherInput* show, const SwitcherInput* hide) {
    // Compared by id, not by address: going from an input to its replacement under the same id
    // sends no hide, but the shown device is still told.
    if (hide && !(show && show->id == hide->id))
        if (auto* aware = dynamic_cast<SwitcherLiveAware*>(hide->device.get())) aware->switcherDidHide();
    if (show)
        if (auto* aware = dynamic_cast<SwitcherLiveAware*>(show->device.get())) aware->switcherWillShow();
}

void SwitcherDeviceBase::startOnControlQueue(std::shared_ptr<SwitcherInput> input) {
    if (!input || shutDown_) return;
    // `shutdown()` drains the control queue before the switcher goes.
    control_.async([this, input = std::move(input)] {
        if (!shutDown_) startNow(input);
    });
}

void SwitcherDeviceBase::startNow(const std::shared_ptr<SwitcherInput>& input) {
    {
        std::lock_guard guard(lock_);
        // Looks for this very object, so an input that replaceDevice swapped out while the start
        // was queued is not started, although its id is still in the list.
        if (!capturing_ || std::find(inputs_.begin(), inputs_.end(), input) == inputs_.end()) return;
    }
    try {
        input->device->start(input->configuration());
    } catch (const std::exception& error) {
        markStartFailed(*input, error);
        publishState();
    }
}

void SwitcherDeviceBase::markStartFailed(SwitcherInput& input, const std::exception& error) {
    input.markFailed(tileMessage(error));
    const std::string name = input.name();
    const std::string description = error.what();
    AppLog::shared().error(LogCategory::capture,
                           [&] { return "Switcher: input " + name + " did not start: " + description; });
}

// MARK: state

SwitcherState SwitcherDeviceBase::state() const {
    SwitcherState state;
    std::lock_guard guard(lock_);
    state.inputs.reserve(inputs_.size());
    for (size_t i = 0; i < inputs_.size(); ++i) state.inputs.push_back(inputs_[i]->state(int64_t(i) + 1));
    state.liveID = liveID_;
    state.previewID = previewID_;
    state.isTransitioning = isTransitioningLocked();
    state.isClocked = clocked_;
    state.outputFormat = outputFormat_;
    return state;
}

void SwitcherDeviceBase::publishState() {
    // Taken before lock_, which state() needs, so callers must have released lock_ before they
    // publish.
    std::lock_guard publishing(publishLock_);
    const SwitcherState current = state();
    stateChanged_.emit(current);
}

Connection SwitcherDeviceBase::connectStateChange(std::function<void(const SwitcherState&)> listener) {
    return stateChanged_.connect(std::move(listener));
}

}  // namespace velmorant
