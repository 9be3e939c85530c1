/*
 * Runs one finder thread that turns the runtime's source list into capture devices and announces
 * changes to it. startMonitoring and beginDiscovery each set a flag, and the call that completes
 * the pair starts the thread; discover then loops until shutdown sets ending_. lock_ guards the
 * flags, the list and the device map, and is not held during notifications, so a listener can call
 * back in.
 */
#include "devices/ndi/NDICaptureProvider.h"

#include <pthread.h>

#include <algorithm>

#include "devices/ndi/NDIRuntime.h"
#include "devices/ndi/VVNDI.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

NDICaptureProvider::NDICaptureProvider(HostClock& clock, uint32_t discoveryWaitMs,
                                       std::vector<std::string> candidatePaths)
    : clock_(clock), discoveryWaitMs_(discoveryWaitMs), candidatePaths_(std::move(candidatePaths)) {}

NDICaptureProvider::~NDICaptureProvider() { shutdown(); }

ProviderAvailability NDICaptureProvider::availability() const {
    const auto paths = candidatePaths_.empty() ? NDIRuntime::candidatePaths() : candidatePaths_;
    if (NDIRuntime::isInstalled(paths)) return ProviderAvailability::available();
    return ProviderAvailability::unavailable(NDIRuntime::unavailableReason(paths));
}

std::vector<std::shared_ptr<CaptureDevice>> NDICaptureProvider::devices() const {
    std::lock_guard guard(lock_);
    std::vector<std::shared_ptr<CaptureDevice>> list;
    // visible_ must be sorted, as discover leaves it, for the binary search below. With A and B
    // visible and C vanished but still capturing, the result is A, B, C; once C stops it is left
    // out here but stays in byName_.
    for (const auto& name : visible_)
        if (auto it = byName_.find(name); it != byName_.end()) list.push_back(it->second);
    // byName_ is ordered by name, so the vanished ones come sorted.
    for (const auto& [name, device] : byName_)
        if (device->isCapturing() && !std::binary_search(visible_.begin(), visible_.end(), name))
            list.push_back(device);
    return list;
}

std::shared_ptr<NDICaptureDevice> NDICaptureProvider::device(const std::string& sourceName) const {
    std::lock_guard guard(lock_);
    auto it = byName_.find(sourceName);
    return it == byName_.end() ? nullptr : it->second;
}

bool NDICaptureProvider::isDiscoveryWanted() const {
    std::lock_guard guard(lock_);
    return discovering_;
}

bool NDICaptureProvider::isFinderRunning() const {
    std::lock_guard guard(lock_);
    return finderRunning_;
}

void NDICaptureProvider::startMonitoring() {
    bool start = false;
    {
        std::lock_guard guard(lock_);
        monitoring_ = true;
        // Only the decision is made under the lock: startThread takes lock_ itself, and the mutex
        // is not recursive.
        start = discovering_ && !finderRunning_;
    }
    if (start) startThread();
}

void NDICaptureProvider::beginDiscovery() {
    bool start = false;
    {
        std::lock_guard guard(lock_);
        if (!discovering_) {
            discovering_ = true;
            start = monitoring_ && !finderRunning_;
        }
    }
    if (start) startThread();
    notifyDevicesDidChange();
}

void NDICaptureProvider::startThread() {
    if (!NDIRuntime::loaded()) {
        notifyDevicesDidChange();
        return;
    }
    std::lock_guard guard(lock_);
    // Tested again because both callers can get here at once; only the first may start a thread.
    // ending_ refuses a start that shutdown would no longer join.
    if (finderRunning_ || ending_) return;
    finderRunning_ = true;
    // Joining under the lock cannot deadlock, since a finder takes lock_ for the last time when it
    // clears finderRunning_.
    if (thread_.joinable()) thread_.join();  // an earlier finder that ended by itself
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "NDI find");
        discover();
    });
}

void NDICaptureProvider::discover() {
    void* finder = VVNDIFinderCreate();
    if (!finder) {
        std::lock_guard guard(lock_);
        // Cleared so that a later startMonitoring can try again.
        finderRunning_ = false;
        return;
    }
    AppLog::shared().notice(LogCategory::capture, [] { return std::string("NDI: looking for sources"); });
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (!monitoring_ || ending_) break;
        }
        auto names = VVNDIFinderSourceNames(finder, discoveryWaitMs_, maximumSources).names;
        // Makes the comparison with visible_ independent of the reported order: B, A, B becomes A,
        // B, which is no change if that was the list before.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        bool changed = false;
        {
            std::lock_guard guard(lock_);
            if (names != visible_) {
                visible_ = names;
                for (const auto& name : names)
                    if (!byName_.count(name)) byName_.emplace(name, std::make_shared<NDICaptureDevice>(name, clock_));
                changed = true;
            }
        }
        if (!changed) continue;
        AppLog::shared().info(LogCategory::capture, [&] {
            std::string text = "NDI sources: ";
            if (names.empty()) return text + "none";
            for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
            return text;
        });
        notifyDevicesDidChange();
    }
    {
        std::lock_guard guard(lock_);
        finderRunning_ = false;
    }
    VVNDIFinderDestroy(finder);
}

void NDICaptureProvider::shutdown() {
    std::thread finder;
    std::map<std::string, std::shared_ptr<NDICaptureDevice>> devices;
    {
        std::lock_guard guard(lock_);
        // Set in the same locked step that takes the thread, so no finder can start afterwards.
        // The join below runs without the lock, because discover needs it to see ending_ and leave
        // its loop.
        ending_ = true;
        finder = std::move(thread_);
        devices = byName_;
    }
    if (finder.joinable()) finder.join();
    for (auto& [name, device] : devices) device->shutdown();
}

}  // namespace velmorant
