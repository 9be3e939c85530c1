/*
 * Stands in for the switcher and its input owner so that tests can see which input calls arrived
 * and when a tick ran. TestSwitcher passes each input call on to its public RecordingOwner, which
 * stores it under a mutex because deliveries may come from device threads. Publishing is not
 * redirected: the base class still does it, so state listeners work as usual. Tests change the
 * base's fields through set(), which holds the switcher's lock while the accessors are used.
 */
#pragma once
// Test doubles around the switcher's inputs: an owner that records what its inputs told it,
// and a switcher with the shared edges and a tick that only counts.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/EngineOwnership.h"
#include "capture/CaptureFakes.h"
#include "program/SwitcherDeviceBase.h"
#include "program/SwitcherInput.h"
#include "program/SwitcherInputOwner.h"

namespace velmorant::test {

/// Records every call by name, with the input it came from.
class RecordingOwner : public SwitcherInputOwner {
public:
    // `input` serves as an identity to compare and is not dereferenced, so a record may outlive
    // its input without keeping it alive.
    struct Call {
        std::string what;
        const SwitcherInput* input = nullptr;
    };

    void inputDidReceiveFrame(const CaptureFrame&, SwitcherInput& from) override {
        // Called without the mutex held, so a hook may block or call count() itself. A frame held
        // up here is not counted yet.
        if (onFrame) onFrame(from);
        record("frame", &from);
    }
    void inputDidReceiveAudio(const CaptureAudioPacket&, SwitcherInput& from) override { record("audio", &from); }
    void inputDidChange(SwitcherInput& input, const SignalStatus&) override { record("signal", &input); }
    void inputDidLoseFrames(SwitcherInput& input, int64_t) override { record("lost", &input); }
    void inputDidDetect(const CaptureFormat&, SwitcherInput& from) override { record("detect", &from); }
    void inputDidFail(SwitcherInput& input, const CaptureError&) override { record("fail", &input); }
    void inputDidWarn(SwitcherInput& input, const std::string&) override { record("warn", &input); }
    void inputWasRemoved(SwitcherInput& input) override { record("removed", &input); }
    // A publish belongs to no input, so it is stored with null and count("publish") finds it
    // without a second argument.
    void publishState() override { record("publish", nullptr); }

    std::vector<std::string> names() const {
        std::lock_guard g(mutex_);
        std::vector<std::string> out;
        for (const auto& c : calls_) out.push_back(c.what);
        return out;
    }
    // A null `from` matches calls from every input: with two frames from one input and one from
    // another, count("frame") is 3, and naming the first gives 2.
    int count(const std::string& what, const SwitcherInput* from = nullptr) const {
        std::lock_guard g(mutex_);
        int n = 0;
        for (const auto& c : calls_) n += c.what == what && (!from || c.input == from);
        return n;
    }
    // Forgets the calls but leaves onFrame in place.
    void clear() {
        std::lock_guard g(mutex_);
        calls_.clear();
    }

    /// Runs inside a frame call, before it is recorded.
    std::function<void(SwitcherInput&)> onFrame;

private:
    void record(std::string what, const SwitcherInput* input) {
        std::lock_guard g(mutex_);
        calls_.push_back({std::move(what), input});
    }
    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

/// The switcher's shared edges with a tick that counts, and the input calls recorded.
class TestSwitcher final : public SwitcherDeviceBase {
public:
    // The constructor is private, so each instance is handed to shareEngine together with its
    // queue and leaves here as a shared pointer.
    static std::shared_ptr<TestSwitcher> create(HostClock& clock = HostClock::system()) {
        auto* switcher = new TestSwitcher(clock);
        return shareEngine(switcher, switcher->queue_);
    }

    CaptureDeviceInfo info() const override { return fakeInfo("Switcher"); }
    // Starting and stopping change nothing; a test that needs a capturing switcher sets the flag
    // through set().
    void start(const CaptureConfiguration&) override {}
    void stop() override {}
    void adoptRunning(std::shared_ptr<CaptureDevice>, CaptureConfiguration, Uuid, std::string, MediaTime) override {}

    void inputDidReceiveFrame(const CaptureFrame& frame, SwitcherInput& from) override {
        owner.inputDidReceiveFrame(frame, from);
    }
    void inputDidReceiveAudio(const CaptureAudioPacket& packet, SwitcherInput& from) override {
        owner.inputDidReceiveAudio(packet, from);
    }
    void inputDidLoseFrames(SwitcherInput& input, int64_t count) override { owner.inputDidLoseFrames(input, count); }
    void inputDidChange(SwitcherInput& input, const SignalStatus& signal) override { owner.inputDidChange(input, signal); }
    void inputDidDetect(const CaptureFormat& format, SwitcherInput& from) override { owner.inputDidDetect(format, from); }
    void inputDidFail(SwitcherInput& input, const CaptureError& error) override { owner.inputDidFail(input, error); }
    void inputDidWarn(SwitcherInput& input, const std::string& message) override { owner.inputDidWarn(input, message); }
    void inputWasRemoved(SwitcherInput& input) override { owner.inputWasRemoved(input); }

    /// Appends an input for `device`, linked to this switcher and made the device's delegate.
    std::shared_ptr<SwitcherInput> add(std::shared_ptr<CaptureDevice> device, std::string name) {
        auto input = std::make_shared<SwitcherInput>(Uuid::random(), device, testConfiguration(), name, clock_);
        {
            // Linking and listing happen under one lock, so no other holder of the lock sees an
            // input that is listed but not linked.
            std::lock_guard g(lock_);
            linkInputLocked(input);
            inputs_.push_back(input);
        }
        // Comes last: once the device has its delegate frames may arrive, and the input is linked
        // and listed by then.
        device->setDelegate(input);
        return input;
    }
    // The id has to belong to a listed input, because the iterator is used without a check.
    void remove(const Uuid& id) {
        // Declared outside the locked block, so the connection is destroyed only after the lock is
        // released.
        Connection link;
        {
            std::lock_guard g(lock_);
            auto it = findLocked(id);
            // Has to come before the erase, which invalidates `it`.
            link = unlinkInputLocked(**it);
            inputs_.erase(it);
        }
    }
    // Runs `change` with the lock held, so it should keep to the accessors below; add() and
    // remove() take the same lock.
    void set(std::function<void(TestSwitcher&)> change) {
        std::lock_guard g(lock_);
        change(*this);
    }
    void drainControl() { control_.drain(); }

    // These accessors return references to the base's own fields and do not lock, so they belong
    // inside set().
    std::optional<Uuid>& live() { return liveID_; }
    std::optional<Uuid>& preview() { return previewID_; }
    bool& capturing() { return capturing_; }
    bool& clocked() { return clocked_; }
    bool& driven() { return drivenByProgramClock_; }
    std::optional<CaptureFormat>& active() { return activeFormat_; }
    SignalStatus& signal() { return signalStatus_; }

    RecordingOwner owner;
    std::atomic<int> ticks{0};
    std::atomic<bool> tickedOnQueue{true};
    double lastDueAt = 0;

private:
    explicit TestSwitcher(HostClock& clock) : SwitcherDeviceBase(clock) {}
    void tick(bool driven, double dueAt) override {
        // Latches: one tick off the queue or with `driven` false turns it false for good. It
        // starts true, so it says nothing unless `ticks` has moved as well.
        tickedOnQueue = tickedOnQueue && driven && queue_.isCurrent();
        lastDueAt = dueAt;
        // Counted last, so a reader that sees the new count also sees the due time of that tick.
        ++ticks;
    }
};

}  // namespace velmorant::test
