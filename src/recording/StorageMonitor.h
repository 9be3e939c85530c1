#pragma once
// Watches the drive that holds the recording folder: measures it once a second and at once when a
// volume is unmounted, raises the storage warnings, and on request measures its write speed.
// Made by `create`, so it is never destroyed on its own queue; its owner calls `shutdown()`
// before letting go.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/OperatorError.h"
#include "base/SerialQueue.h"
#include "recording/DiskStatus.h"
#include "recording/MountTable.h"
#include "recording/RecordingEstimate.h"

namespace velmorant {

class RepeatingTimer;

/// A folder's volume as the probe measures it.
struct ProbedVolume {
    std::string name;
    int64_t capacity = 0;
    /// Bytes available to this process (the reserve kept for the superuser excluded).
    int64_t free = 0;

    bool operator==(const ProbedVolume&) const = default;
};

/// State of the slow-write warning: drops in two polls in a row raise it; it stays for 10 polls
/// without drops after the last such pair.
struct SlowWriteDetector {
    int consecutive = 0;
    int hold = 0;

    /// Takes the frames dropped since the previous poll; gives whether the warning is up.
    bool sample(int64_t droppedDelta);
};

/// A failed write-speed test: the system error and the text shown for it.
class StorageError : public OperatorError {
public:
    StorageError(std::error_code code, const std::string& description) : OperatorError(description), code_(code) {}
    /// Without a description of its own the error reads as the system's text for the code.
    explicit StorageError(std::error_code code) : StorageError(code, code.message()) {}
    std::error_code code() const { return code_; }

private:
    std::error_code code_;
};

/// Measured bytes per second, or why the test failed.
using WriteSpeedResult = std::variant<double, StorageError>;

/// What tests and benchmarks may replace; the defaults measure the real system.
struct StorageMonitorOptions {
    using Probe = std::function<std::optional<ProbedVolume>(const std::filesystem::path&)>;
    /// Writes like write(2): bytes written, or -1 with errno set.
    using WriteFunction = std::function<ssize_t(int fd, const void* buffer, size_t count)>;
    /// Registers `onUnmount` for volume-unmounted events; the registration lasts as long as the token.
    using UnmountRegistration = std::function<std::shared_ptr<void>(std::function<void()> onUnmount)>;

    Probe probe;                             // default StorageMonitor::probe
    HostClock* clock = nullptr;              // default the system clock
    WriteFunction write;                     // default ::write
    int64_t speedTestBytes = 536'870'912;    // 512 MiB
    UnmountRegistration watchUnmounts;       // default an UnmountWatcher on the mount table
};

/// What the monitor asks of the recording at every poll, on its queue. Each may be left empty.
struct StorageMonitorProviders {
    /// Bytes per second the segment writer currently achieves.
    std::function<double()> writeRate;
    /// Bytes per second the recording needs.
    std::function<double()> nominalRate;
    /// Running count of frames the segment writer dropped.
    std::function<int64_t()> droppedFrames;
    /// The latest inputs of the recording estimate.
    std::function<RecordingEstimate::Inputs()> estimateInputs;
};

class StorageMonitor {
public:
    static constexpr const char* queueLabel = "com.torvanel.Ombrel.storage";
    static constexpr const char* speedTestFilePrefix = ".ombrel-speedtest-";
    static constexpr int64_t speedTestBufferBytes = 8'388'608;  // 8 MiB
    static constexpr int64_t pollLeewayNanos = 100'000'000;
    /// Remaining recording time under which the drive is almost full.
    static constexpr double almostFullSeconds = 600;

    static std::shared_ptr<StorageMonitor> create(std::filesystem::path rootURL, int64_t minimumFreeBytes,
                                                  StorageMonitorProviders providers = {},
                                                  StorageMonitorOptions options = {});
    /// Shuts down (see `shutdown`).
    ~StorageMonitor();
    StorageMonitor(const StorageMonitor&) = delete;
    StorageMonitor& operator=(const StorageMonitor&) = delete;

    /// Stops the timer and the unmount registration, takes no more work, lets queued work finish
    /// and ends every connection. Idempotent; from any thread but the monitor's queue.
    void shutdown();

    /// Polls now and then every second; polls at once whenever a volume is unmounted. Call once.
    void start();
    /// Replaces the recording folder and the minimum free space, and polls at once.
    void update(std::filesystem::path rootURL, int64_t minimumFreeBytes);
    /// Runs the write-speed test on the monitor's queue; `completion` is called there. The test is
    /// refused when it would take the drive below the minimum free space.
    void measureWriteSpeed(std::function<void(WriteSpeedResult)> completion);
    /// The latest status; any thread.
    DiskStatus status() const;

    /// The volume of `url`, a folder that may not exist yet: its nearest existing ancestor is
    /// measured. Nothing when that folder is not writable, cannot be measured, or no longer lies
    /// on the drive that its path belongs to (a drive mount point whose drive is gone). Any thread.
    static std::optional<ProbedVolume> probe(const std::filesystem::path& url);
    static std::optional<ProbedVolume> probe(const std::filesystem::path& url, const MountTable& table);

    /// Told every new status, after every poll, on the monitor's queue.
    [[nodiscard]] Connection connectChange(std::function<void(const DiskStatus&)> listener);

private:
    StorageMonitor(std::filesystem::path rootURL, int64_t minimumFreeBytes, StorageMonitorProviders providers,
                   StorageMonitorOptions options);

    void poll();
    WriteSpeedResult runWriteSpeedTest();

    StorageMonitorProviders providers_;
    StorageMonitorOptions options_;
    HostClock& clock_;
    std::atomic<bool> shutDown_{false};
    Signal<const DiskStatus&> changed_;
    SerialQueue queue_;
    std::unique_ptr<RepeatingTimer> timer_;
    mutable std::mutex lock_;
    DiskStatus status_;
    std::filesystem::path rootURL_;
    int64_t minimumFreeBytes_;
    std::shared_ptr<void> unmountObserver_;
    SlowWriteDetector slowWrites_;
    std::optional<int64_t> lastDropped_;
};

}  // namespace velmorant
