/*
 * Measures the recording drive, derives its warnings and publishes each result as a status. Timer
 * ticks, unmount events, folder changes and write-speed tests all lead to the monitor's serial
 * queue, so the folder, the minimum free space and the drop counters are used there without a
 * lock. Only the status is shared with other threads, under a mutex. A speed test occupies the
 * same queue, so polls wait until it ends. Shutting down first stops the sources of new work, then
 * drains the queue, then drops the listeners.
 */
#include "recording/StorageMonitor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "base/EngineOwnership.h"
#include "base/RepeatingTimer.h"
#include "base/Uuid.h"
#include "capture/TimeFormatter.h"
#include "diagnostics/AppLog.h"
#include "recording/MountedVolume.h"
#include "recording/UnmountWatcher.h"

namespace velmorant {

namespace {

std::error_code posixError(int number) { return {number, std::system_category()}; }

// A mount whose mount point lies on the same device as the folder above it is either a bind
// mount from that same file system, or an empty mount point whose drive went away after the
// table was read.
bool isStillMounted(const MountEntry& mount, const MountTable& table) {
    // The root has no folder above it to compare with, so it is taken as mounted.
    if (mount.mountPoint == "/") return true;
    struct stat self {}, above {};
    if (::stat(mount.mountPoint.c_str(), &self) != 0) return false;
    if (::stat(mount.mountPoint.parent_path().c_str(), &above) != 0) return false;
    // Different device numbers show that something is mounted here. With equal ones, only a bind
    // mount passes: the table must list the enclosing mount with the same device as this one.
    // Otherwise the folder is a bare mount point and the table entry is stale.
    if (self.st_dev != above.st_dev) return true;
    const MountEntry* parent = table.mountContaining(mount.mountPoint.parent_path());
    return parent && parent != &mount && parent->device() == mount.device();
}

struct AlignedBuffer {
    // O_DIRECT needs an aligned buffer, which plain malloc does not promise. The size must stay a
    // multiple of 4096, as 8,388,608 is (2048 times). On failure `data` is null, which the caller
    // has to check.
    explicit AlignedBuffer(size_t size) : data(static_cast<unsigned char*>(std::aligned_alloc(4096, size))) {}
    ~AlignedBuffer() { std::free(data); }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    unsigned char* data;
};

}  // namespace

bool SlowWriteDetector::sample(int64_t droppedDelta) {
    if (droppedDelta >= 1) {
        consecutive += 1;
        // Deltas 1, 1 raise the warning at the second poll with hold at 10. Nine polls with delta
        // 0 then bring hold down to 1 with the warning still up, and the tenth clears it. A lone
        // drop in between neither refills hold nor lowers it.
        if (consecutive >= 2) hold = 10;
    } else {
        consecutive = 0;
        if (droppedDelta == 0 && hold > 0) hold -= 1;
    }
    return hold > 0;
}

std::shared_ptr<StorageMonitor> StorageMonitor::create(std::filesystem::path rootURL, int64_t minimumFreeBytes,
                                                       StorageMonitorProviders providers, StorageMonitorOptions options) {
    auto* monitor = new StorageMonitor(std::move(rootURL), minimumFreeBytes, std::move(providers), std::move(options));
    return shareEngine(monitor, monitor->queue_);
}

// The initializers build on each other: `clock_` reads `options_`, and `queue_` takes `clock_`.
// Members are initialized in the order the class declares them, so that order must be kept. The
// body fills in each missing option, which lets later code call them unchecked; providers may stay
// empty and are tested at each use.
StorageMonitor::StorageMonitor(std::filesystem::path rootURL, int64_t minimumFreeBytes, StorageMonitorProviders providers,
                               StorageMonitorOptions options)
    : providers_(std::move(providers)),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : HostClock::system()),
      queue_(queueLabel, SerialQueue::Priority::utility, clock_),
      rootURL_(standardizedPath(rootURL)),
      minimumFreeBytes_(minimumFreeBytes) {
    if (!options_.probe) options_.probe = [](const std::filesystem::path& url) { return probe(url); };
    if (!options_.write) options_.write = [](int fd, const void* b, size_t n) { return ::write(fd, b, n); };
    if (!options_.watchUnmounts) {
        options_.watchUnmounts = [](std::function<void()> onUnmount) -> std::shared_ptr<void> {
            return std::make_shared<UnmountWatcher>(std::move(onUnmount));
        };
    }
}

StorageMonitor::~StorageMonitor() { shutdown(); }

void StorageMonitor::shutdown() {
    // Set first, so that start, update and speed test requests from now on return without queueing
    // anything.
    shutDown_ = true;
    timer_.reset();
    // The callbacks hold a plain `this`. Releasing the default watcher joins its thread, so it can
    // queue no further poll behind the drain below.
    unmountObserver_.reset();
    // Draining from the queue itself would wait for the very task that is running, so the call
    // ends here and the listeners stay connected.
    if (queue_.isCurrent()) return;
    // Work already queued uses the members: let it finish while they still exist.
    queue_.drain();
    changed_.disconnectAll();
}

Connection StorageMonitor::connectChange(std::function<void(const DiskStatus&)> listener) {
    return changed_.connect(std::move(listener));
}

void StorageMonitor::start() {
    if (shutDown_) return;
    queue_.async([this] { poll(); });
    timer_ = std::make_unique<RepeatingTimer>(
        queueLabel, 1, 1, pollLeewayNanos, [this](uint64_t) { poll(); }, clock_, &queue_);
    timer_->start();
    // The default watcher calls back on its own thread; the poll has to hop to the queue because
    // it changes state that has no lock.
    unmountObserver_ = options_.watchUnmounts([this] { queue_.async([this] { poll(); }); });
}

void StorageMonitor::update(std::filesystem::path rootURL, int64_t minimumFreeBytes) {
    if (shutDown_) return;
    // Both values change inside one queued task, so a poll or speed test never sees the new folder
    // with the old minimum.
    queue_.async([this, rootURL = std::move(rootURL), minimumFreeBytes] {
        rootURL_ = standardizedPath(rootURL);
        minimumFreeBytes_ = minimumFreeBytes;
        poll();
    });
}

DiskStatus StorageMonitor::status() const {
    std::lock_guard g(lock_);
    return status_;
}

void StorageMonitor::measureWriteSpeed(std::function<void(WriteSpeedResult)> completion) {
    // After shutdown the completion is not called at all, so a caller must not wait for it.
    if (shutDown_) return;
    queue_.async([this, completion = std::move(completion)] {
        auto result = runWriteSpeedTest();
        if (completion) completion(std::move(result));
    });
}

std::optional<ProbedVolume> StorageMonitor::probe(const std::filesystem::path& url) {
    return probe(url, MountTable::current());
}

std::optional<ProbedVolume> StorageMonitor::probe(const std::filesystem::path& url, const MountTable& table) {
    auto path = standardizedPath(url);
    // A path below a drive mount folder belongs to the drive mounted there. While none is, the
    // folder must not be measured on the volume that holds the empty mount point.
    auto externalRoot = table.externalRootOf(path);
    // Only a mount strictly below the external root counts as the drive. If that root is /media, a
    // mount at /media/usb qualifies, while one at / or at /media itself does not.
    auto onExternalDrive = [&](const MountEntry* mount) {
        return mount && externalRoot && mount->mountPoint != *externalRoot &&
               isPathPrefix(*externalRoot, mount->mountPoint);
    };
    if (externalRoot && !onExternalDrive(table.mountContaining(path))) return std::nullopt;

    std::error_code ec;
    // Climbs to the nearest existing folder. The root alone has one path element, so requiring two
    // stops the climb there. For /mnt/x/a/b with only /mnt/x present, two steps are taken.
    while (!std::filesystem::exists(path, ec) && std::distance(path.begin(), path.end()) >= 2)
        path = path.parent_path();
    if (!Volumes::isWritable(path)) return std::nullopt;

    const MountEntry* mount = table.mountContaining(path);
    // Checked again because the climb may have left the drive: if the mount point itself no longer
    // exists, the ancestor found lies on another volume.
    if (externalRoot && !onExternalDrive(mount)) return std::nullopt;
    if (mount && !isStillMounted(*mount, table)) return std::nullopt;
    auto space = Volumes::spaceOf(path);
    if (!space) return std::nullopt;

    ProbedVolume volume;
    volume.name = mount ? Volumes::volumeName(*mount) : "";
    if (volume.name.empty()) volume.name = path.filename().string();
    volume.capacity = space->capacity;
    volume.free = std::max<int64_t>(space->available, 0);
    return volume;
}

void StorageMonitor::poll() {
    DiskStatus next;
    next.path = rootURL_.string();
    auto volume = options_.probe(rootURL_);
    // A volume that reports zero capacity is handled like one that is not there.
    bool available = volume && volume->capacity > 0;
    if (available) {
        next.isAvailable = true;
        next.volumeName = volume->name;
        next.capacityBytes = volume->capacity;
        next.freeBytes = volume->free;
    } else {
        next.volumeName = rootURL_.filename().string();
    }
    next.writeBytesPerSecond = providers_.writeRate ? providers_.writeRate() : 0;
    next.nominalBytesPerSecond = providers_.nominalRate ? providers_.nominalRate() : 0;

    if (available) {
        RecordingEstimate::Inputs inputs;
        if (providers_.estimateInputs) {
            inputs = providers_.estimateInputs();
        } else {
            // No history: a recording at the nominal rate that never stops growing.
            inputs.bytesPerSecond = next.nominalBytesPerSecond;
            inputs.bufferSeconds = std::numeric_limits<double>::infinity();
        }
        inputs.freeBytes = next.freeBytes;
        inputs.minimumFreeBytes = minimumFreeBytes_;
        RecordingEstimate estimate{inputs};
        next.estimate = estimate;
        next.estimatedRemainingSeconds = estimate.secondsLeft();
        // At most one of these two is raised, and the minimum wins. Both limits are exclusive:
        // free space equal to the minimum does not warn, and 599 seconds left warn while 600 do
        // not. Without an estimate of the time left, only the minimum counts.
        if (next.freeBytes < minimumFreeBytes_) {
            next.warnings.push_back(StorageWarning::belowMinimum);
        } else if (next.estimatedRemainingSeconds && *next.estimatedRemainingSeconds < almostFullSeconds) {
            next.warnings.push_back(StorageWarning::almostFull);
        }
    } else {
        next.warnings.push_back(StorageWarning::unavailable);
    }

    int64_t dropped = providers_.droppedFrames ? providers_.droppedFrames() : 0;
    // The first poll has nothing to compare with and counts as no drops. A counter that starts
    // over must not give a negative delta: after 120, a reading of 5 gives 0, and a following 7
    // gives 2.
    int64_t delta = lastDropped_ ? std::max<int64_t>(dropped - *lastDropped_, 0) : 0;
    lastDropped_ = dropped;
    if (slowWrites_.sample(delta)) next.warnings.push_back(StorageWarning::slowWrites);

    DiskStatus previous;
    {
        std::lock_guard g(lock_);
        previous = status_;
        // A measured speed stays until the next test.
        if (previous.measuredWriteSpeed) next.measuredWriteSpeed = previous.measuredWriteSpeed;
        status_ = next;
    }

    auto& log = AppLog::shared();
    // Comparing with the previous status logs a warning when it appears and when it clears, not at
    // every poll in between.
    if (next.warnings != previous.warnings) {
        auto contains = [](const std::vector<StorageWarning>& list, StorageWarning w) {
            return std::find(list.begin(), list.end(), w) != list.end();
        };
        for (auto w : next.warnings) {
            if (contains(previous.warnings, w)) continue;
            log.warning(LogCategory::storage, [&] {
                return fmt::format("Storage warning: {} ({}, free {})", toString(w), next.volumeName,
                                   TimeFormatter::bytes(next.freeBytes));
            });
        }
        for (auto w : previous.warnings) {
            if (contains(next.warnings, w)) continue;
            log.notice(LogCategory::storage, [&] { return fmt::format("Storage warning cleared: {}", toString(w)); });
        }
    }
    if (next.isAvailable != previous.isAvailable) {
        if (next.isAvailable)
            log.notice(LogCategory::storage, [&] { return fmt::format("Drive {} available", next.volumeName); });
        else
            log.error(LogCategory::storage, [&] { return fmt::format("Drive unavailable: {}", rootURL_.string()); });
    }
    // Sent with `lock_` released, since a listener may call `status()`, which takes that same
    // non-recursive mutex.
    changed_.emit(next);
}

WriteSpeedResult StorageMonitor::runWriteSpeedTest() {
    // At least one byte, so the loop below writes at least once.
    const int64_t testBytes = std::max<int64_t>(options_.speedTestBytes, 1);
    // The test file takes real room: never let it take the drive below the minimum free space
    // (new segments would halt) or fill it, least of all while a recording runs.
    auto volume = options_.probe(rootURL_);
    if (!volume) return StorageError(posixError(ENODEV), fmt::format("Drive unavailable: {}", rootURL_.string()));
    // With 2000 MB free, 1500 MB to keep and a test of 537 MB, 1463 MB would remain, so the test
    // is refused before any file is made.
    if (volume->free - testBytes < minimumFreeBytes_) {
        return StorageError(posixError(ENOSPC),
                            fmt::format("Not enough free space for a write speed test on {}: it writes {}, "
                                        "and {} are free with {} to be kept free",
                                        volume->name, TimeFormatter::bytes(testBytes),
                                        TimeFormatter::bytes(volume->free), TimeFormatter::bytes(minimumFreeBytes_)));
    }

    std::error_code ec;
    std::filesystem::create_directories(rootURL_, ec);
    if (ec) return StorageError(ec);
    auto file = rootURL_ / (std::string(speedTestFilePrefix) + Uuid::random().toString());

    AlignedBuffer buffer{size_t(speedTestBufferBytes)};
    if (!buffer.data) return StorageError(posixError(ENOMEM));
    std::memset(buffer.data, 0xA5, size_t(speedTestBufferBytes));

    // O_DIRECT keeps the page cache out of the figure; file systems without it (tmpfs) refuse
    // it, and then the data is synced and dropped from the cache instead.
    bool direct = true;
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_DIRECT, 0644);
    // Only EINVAL leads to a second try without O_DIRECT; other errors are reported as they are.
    if (fd < 0 && errno == EINVAL) {
        direct = false;
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (fd < 0) return StorageError(posixError(errno));

    // The clock runs until after fsync and close, so the figure includes the time to flush the
    // data, not just to hand it over.
    int64_t start = clock_.now();
    int64_t written = 0;
    int failure = 0;
    while (written < testBytes) {
        errno = 0;
        ssize_t n = options_.write(fd, buffer.data, size_t(speedTestBufferBytes));
        // Retried only before the first byte is written, and `direct` is then false, so this
        // branch cannot loop.
        if (n < 0 && errno == EINVAL && direct && written == 0) {
            // Some file systems accept O_DIRECT at open and refuse it at the first write.
            direct = false;
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_DIRECT);
            continue;
        }
        if (n <= 0) {
            // A write of zero bytes would never advance the loop, so it ends the test as EIO. So
            // does a failure that leaves errno at the 0 set above.
            failure = n < 0 && errno != 0 ? errno : EIO;
            break;
        }
        written += n;
    }
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (failure == 0 && !direct) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    // The file is closed even after a failure, but the earlier error is the one kept.
    if (::close(fd) != 0 && failure == 0) failure = errno;
    int64_t elapsed = clock_.now() - start;
    ::unlink(file.c_str());

    if (failure != 0) {
        return StorageError(posixError(failure), fmt::format("Write stopped after {}: {}", TimeFormatter::bytes(written),
                                                             posixError(failure).message()));
    }
    // The floor of one millisecond avoids a division by zero when the clock shows no time passing.
    double speed = double(written) / std::max(HostTime::toSeconds(elapsed), 0.001);
    std::string volumeName;
    {
        std::lock_guard g(lock_);
        // Stored in the shared status without telling listeners; the next poll carries the value
        // over and sends it.
        status_.measuredWriteSpeed = speed;
        volumeName = status_.volumeName;
    }
    AppLog::shared().notice(LogCategory::storage, [&] {
        return fmt::format("Write speed test: {:.0f} MB/s on {}", speed / 1'000'000, volumeName);
    });
    return speed;
}

}  // namespace velmorant
