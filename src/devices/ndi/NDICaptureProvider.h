#pragma once
// The NDI family: once both monitoring and discovery are asked for (in either order) a finder
// thread ("NDI find") keeps the list of sources and one NDICaptureDevice per source name. A
// device is never removed: a source that comes back gets the same object. The finder thread
// runs for as long as the provider exists (its destructor ends it).
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/HostTime.h"
#include "capture/CaptureDeviceProvider.h"
#include "devices/ndi/NDICaptureDevice.h"

namespace velmorant {

class NDICaptureProvider final : public CaptureDeviceProvider {
public:
    static constexpr int maximumSources = 256;
    static constexpr uint32_t defaultDiscoveryWaitMs = 1000;

    /// Devices read time from `clock`; each discovery pass waits up to `discoveryWaitMs` for a
    /// change, which also bounds how long `shutdown` takes. `candidatePaths` are the runtime
    /// files whose presence makes the family available (empty: NDIRuntime's).
    explicit NDICaptureProvider(HostClock& clock = HostClock::system(),
                                uint32_t discoveryWaitMs = defaultDiscoveryWaitMs,
                                std::vector<std::string> candidatePaths = {});
    ~NDICaptureProvider() override;

    CaptureManufacturer manufacturer() const override { return CaptureManufacturer::ndi; }
    /// Available when a runtime file is present, even when it fails to load.
    ProviderAvailability availability() const override;
    /// The visible sources in name order, then the capturing sources no longer visible.
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override;
    void startMonitoring() override;
    /// Asks for discovery; it begins once monitoring runs. Tells that the devices changed.
    void beginDiscovery();
    bool isDiscoveryWanted() const;
    /// Ends the finder thread (within the discovery wait) and the devices' receive threads.
    void shutdown();

    /// The device of `sourceName`, if discovery has seen it.
    std::shared_ptr<NDICaptureDevice> device(const std::string& sourceName) const;
    bool isFinderRunning() const;

private:
    void startThread();
    void discover();

    HostClock& clock_;
    const uint32_t discoveryWaitMs_;
    const std::vector<std::string> candidatePaths_;
    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<NDICaptureDevice>> byName_;
    std::vector<std::string> visible_;
    bool discovering_ = false;
    bool monitoring_ = false;
    bool finderRunning_ = false;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace velmorant
