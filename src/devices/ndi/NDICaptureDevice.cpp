/*
 * Receives one NDI network source on a background thread and passes its pictures, sound and signal
 * changes to a delegate. Starting raises a generation number and spawns a thread that loops over
 * the receiver for as long as that number is current. Stopping only raises the number again, so
 * the old thread may still be inside a capture call, and whatever it brings afterwards is dropped
 * by comparing generations. Thread objects stay in a list until a later start or the shutdown
 * collects them. One lock guards the capture state and another the thread list.
 */
#include "devices/ndi/NDICaptureDevice.h"

#include <pthread.h>

#include "base/Utf8.h"
#include "devices/ndi/NDIReceiveRun.h"
#include "devices/ndi/NDIRuntime.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {
// Linux takes at most 16 bytes for a thread name including the ending null, and pthread_setname_np
// fails on a longer one.
constexpr size_t threadNameBytes = 15;

// The empty check comes first in both loops because front() and back() are undefined on an empty
// view. Text of nothing but blanks ends up empty.
std::string trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return std::string(text);
}
}  // namespace

// Travels through the C callbacks as their void pointer. It borrows the device and the run, so
// both must outlive the capture calls that use it.
struct NDICaptureDevice::Context {
    NDICaptureDevice* device;
    NDIReceiveRun* run;
    uint64_t generation;
};

// The parameter is moved from first, so info_ reads the member sourceName_, which must therefore
// be declared ahead of info_.
NDICaptureDevice::NDICaptureDevice(std::string sourceName, HostClock& clock)
    : sourceName_(std::move(sourceName)),
      info_{CaptureDeviceID{CaptureManufacturer::ndi, sourceName_},
            displayName(sourceName_),
            sourceName_,
            "Network",
            {CaptureConnection::virtual_},
            2,
            true},
      clock_(clock) {}

NDICaptureDevice::~NDICaptureDevice() { shutdown(); }

// Puts the part in parentheses first: "STUDIO (Cam 1)" has its parenthesis at 7 and 14 bytes, so 5
// bytes from 8 give "Cam 1" and the result is "Cam 1 · STUDIO". A name not ending in ")" comes
// back unchanged.
std::string NDICaptureDevice::displayName(const std::string& name) {
    const auto open = name.find('(');
    if (open == std::string::npos || name.size() < 2 || name.back() != ')') return name;
    const std::string inner = name.substr(open + 1, name.size() - open - 2);
    const std::string machine = trimmed(std::string_view(name).substr(0, open));
    return machine.empty() ? inner : inner + " · " + machine;
}

// The prefix takes 13 of the 15 bytes, which leaves two for the source name.
std::string NDICaptureDevice::threadName(const std::string& sourceName) {
    const std::string full = "NDI receive: " + sourceName;
    return full.substr(0, utf8PrefixLength(full, threadNameBytes));
}

bool NDICaptureDevice::isCapturing() const {
    std::lock_guard guard(lock_);
    return isCapturing_;
}

std::optional<CaptureFormat> NDICaptureDevice::activeFormat() const {
    std::lock_guard guard(lock_);
    return activeFormat_;
}

SignalStatus NDICaptureDevice::signalStatus() const {
    std::lock_guard guard(lock_);
    return signalStatus_;
}

// Empty because the format is not chosen here: start ignores its configuration and handleVideo
// learns the format from arriving pictures.
std::vector<CaptureFormat> NDICaptureDevice::supportedFormats(CaptureConnection) const { return {}; }

NDICaptureDevice::Tally NDICaptureDevice::tally() const {
    std::lock_guard guard(lock_);
    return tally_;
}

// Only stores the wish; the receive loop sends it on after its current capture call returns.
void NDICaptureDevice::setTally(Tally tally) {
    std::lock_guard guard(lock_);
    tally_ = tally;
}

uint64_t NDICaptureDevice::staleFrames() const {
    std::lock_guard guard(lock_);
    return staleFrames_;
}

void NDICaptureDevice::start(const CaptureConfiguration&) {
    // Thrown before any state changes, so a failed start leaves the device as it was.
    if (!NDIRuntime::loaded()) throw CaptureError::sdkUnavailable(NDIRuntime::unavailableReason());
    bool wasRunning = false;
    uint64_t generation = 0;
    {
        std::lock_guard guard(lock_);
        wasRunning = isCapturing_;
        isCapturing_ = false;
        ++generation_;
        isCapturing_ = true;
        generation = ++generation_;
        signalStatus_ = SignalStatus::unknown();
    }
    if (wasRunning) AppLog::shared().notice(LogCategory::capture, [&] { return "NDI source " + sourceName_ + ": stopped"; });
    reapFinished();
    {
        // Shared by the list entry and the thread, so the flag stays valid while entries are moved
        // about in the vector.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard guard(threadsLock_);
        threads_.push_back({std::thread([this, generation, done] {
                                pthread_setname_np(pthread_self(), threadName(sourceName_).c_str());
                                run(generation);
                                // Set last, so reapFinished joins only threads that have left run
                                // and does not wait out a capture.
                                done->store(true);
                            }),
                            done});
    }
    AppLog::shared().notice(LogCategory::capture, [&] { return "NDI source " + sourceName_ + ": receiving"; });
}

void NDICaptureDevice::stop() {
    bool wasRunning = false;
    {
        std::lock_guard guard(lock_);
        wasRunning = isCapturing_;
        isCapturing_ = false;
        ++generation_;
    }
    if (wasRunning) AppLog::shared().notice(LogCategory::capture, [&] { return "NDI source " + sourceName_ + ": stopped"; });
}

// The generation must be raised before joining, or the receive loops would not end and join would
// wait on them.
void NDICaptureDevice::shutdown() {
    {
        std::lock_guard guard(lock_);
        isCapturing_ = false;
        ++generation_;
    }
    std::vector<Thread> threads;
    {
        std::lock_guard guard(threadsLock_);
        // Swapped out so that the joins happen without holding threadsLock_.
        threads.swap(threads_);
    }
    for (auto& t : threads) {
        // A thread cannot join itself, which would happen if shutdown were reached from a delegate
        // call on the receive thread.
        if (t.thread.get_id() == std::this_thread::get_id())
            t.thread.detach();
        else if (t.thread.joinable())
            t.thread.join();
    }
}

void NDICaptureDevice::reapFinished() {
    std::vector<Thread> finished;
    {
        std::lock_guard guard(threadsLock_);
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (it->done->load()) {
                finished.push_back(std::move(*it));
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& t : finished) t.thread.join();
}

bool NDICaptureDevice::isCurrent(uint64_t generation) const {
    std::lock_guard guard(lock_);
    return isCapturing_ && generation_ == generation;
}

// Repeats of the same status are dropped. The delegate is called after lock_ is released, so it
// can call signalStatus() or stop(), which take that lock themselves.
void NDICaptureDevice::setSignal(uint64_t generation, const SignalStatus& status) {
    {
        std::lock_guard guard(lock_);
        if (generation_ != generation || signalStatus_ == status) return;
        signalStatus_ = status;
    }
    // A stop can come between releasing the lock and telling the delegate.
    if (!isCurrent(generation)) return;
    if (auto d = delegate()) d->signalDidChange(*this, status);
}

void NDICaptureDevice::run(uint64_t generation) {
    void* receiver = VVNDIReceiverCreate(sourceName_.c_str(), receiverName);
    if (!receiver) {
        if (isCurrent(generation))
            if (auto d = delegate()) d->didFail(*this, CaptureError::startFailed("NDI could not open " + sourceName_ + "."));
        return;
    }
    NDIReceiveRun state(clock_);
    Context context{this, &state, generation};
    const auto onVideo = [](void* c, const VVNDIVideo* video) {
        auto& ctx = *static_cast<Context*>(c);
        ctx.device->handleVideo(ctx, *video);
    };
    const auto onAudio = [](void* c, const VVNDIAudio* audio) {
        auto& ctx = *static_cast<Context*>(c);
        ctx.device->handleAudio(ctx, *audio);
    };
    // Starts as the default tally, so nothing is sent until the wanted one differs from it.
    Tally sent;
    while (isCurrent(generation)) {
        VVNDIReceiverCapture(receiver, receiveWaitMs, &context, onVideo, onAudio);
        if (const Tally wanted = tally(); wanted != sent) {
            VVNDIReceiverSetTally(receiver, wanted.onProgram, wanted.onPreview);
            sent = wanted;
        }
        const int64_t now = clock_.now();
        // The rest of the loop body runs only during silence; setSignal keeps repeated turns from
        // telling the delegate again.
        if (!state.isSilent(now)) continue;
        setSignal(generation, SignalStatus::noSignal());
        if (auto warning = state.takeWarning(info_.name, now); warning && isCurrent(generation))
            if (auto d = delegate()) d->didWarn(*this, *warning);
    }
    VVNDIReceiverDestroy(receiver);
}

void NDICaptureDevice::handleVideo(Context& context, const VVNDIVideo& video) {
    auto frame = context.run->picture(video);
    if (!frame) return;
    bool changed = false, hadFormat = false;
    {
        std::lock_guard guard(lock_);
        // Counts late pictures, and handleAudio adds late sound to the same counter.
        if (generation_ != context.generation || !isCapturing_) {
            ++staleFrames_;
            return;
        }
        if (activeFormat_ != frame->format) {
            // The first format is only logged; didDetectFormat is for a change from a known one.
            // Neither start nor stop clears activeFormat_, so a restart with the same format
            // reports no change.
            hadFormat = activeFormat_.has_value();
            activeFormat_ = frame->format;
            changed = true;
        }
    }
    if (changed) {
        AppLog::shared().notice(LogCategory::format,
                                [&] { return "NDI source " + sourceName_ + ": " + frame->format.description(); });
        if (hadFormat && isCurrent(context.generation))
            if (auto d = delegate()) d->didDetectFormat(*this, frame->format);
    }
    // Comes before the frame, so the delegate hears of the lock before it gets the first picture.
    setSignal(context.generation, SignalStatus::locked(frame->format));
    if (!isCurrent(context.generation)) return;
    if (auto d = delegate()) d->didReceiveFrame(*this, *frame);
}

void NDICaptureDevice::handleAudio(Context& context, const VVNDIAudio& audio) {
    {
        std::lock_guard guard(lock_);
        if (generation_ != context.generation || !isCapturing_) {
            ++staleFrames_;
            return;
        }
        // Sound is dropped until a picture has set the format, and is not counted as stale.
        if (!activeFormat_) return;
    }
    auto packet = context.run->sound(audio);
    if (!packet || !isCurrent(context.generation)) return;
    if (auto d = delegate()) d->didReceiveAudio(*this, *packet);
}

}  // namespace velmorant
