#pragma once
// Keeps a view's list of mounted drives: lists them off the main thread when started, every
// 10 seconds while started, again whenever a drive is mounted or unmounted, and hands each
// result back on the main thread. Loads may finish out of order (a slow volume); only a load started after the one
// last applied replaces the list. Nothing is delivered once the loader is gone.
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "recording/RecordingDrives.h"

class QTimer;

namespace velmorant {

/// Tells of drives being mounted or unmounted while it lives; the call may come on any thread.
class VolumeEvents {
public:
    using Changed = std::function<void()>;
    virtual ~VolumeEvents() = default;
    /// The kernel's mount table at `mountInfoPath`, watched for changes that add or remove a
    /// mount; none when it cannot be opened.
    static std::unique_ptr<VolumeEvents> mountTable(const std::filesystem::path& mountInfoPath, Changed changed);
};

class DriveListLoader {
public:
    struct Environment {
        /// Lists the drives; runs on a worker thread. None: the system's drive list.
        std::function<std::vector<RecordingDrive>()> lister;
        /// Runs a closure on the main thread. None: the Qt event loop.
        std::function<void(std::function<void()>)> postToMain;
        /// Runs a closure on a worker thread. None: Qt's global thread pool.
        std::function<void(std::function<void()>)> runInBackground;
        /// The mount table whose changes start a new load; empty: no watch.
        std::filesystem::path mountInfoPath = "/proc/self/mountinfo";
        /// Where mount and unmount events come from. None: the mount table above.
        std::function<std::unique_ptr<VolumeEvents>(VolumeEvents::Changed)> volumeEvents;
        /// Between two periodic loads; 0: none.
        int pollMilliseconds = 10'000;
    };

    /// `apply` receives each list on the main thread.
    DriveListLoader(std::function<void(std::vector<RecordingDrive>)> apply, Environment environment);
    ~DriveListLoader();
    DriveListLoader(const DriveListLoader&) = delete;
    DriveListLoader& operator=(const DriveListLoader&) = delete;

    /// Starts a load, the periodic loads and the watch for mounts; while started, later calls
    /// only load again.
    void start();
    /// Ends the periodic loads and the watch (the view went away); loads under way still land.
    void stop();
    bool isRunning() const { return running_; }
    /// Starts one more load.
    void load();
    /// Loads started so far, and the number of the one last applied (0: none).
    uint64_t started() const { return started_; }
    uint64_t applied() const { return applied_; }
    bool isWatchingMounts() const;

private:
    struct Token {};
    void deliver(uint64_t number, std::vector<RecordingDrive> drives);

    std::function<void(std::vector<RecordingDrive>)> apply_;
    Environment environment_;
    uint64_t started_ = 0;
    uint64_t applied_ = 0;
    // Closures posted back hold this weakly: once the loader is gone they do nothing.
    std::shared_ptr<Token> alive_ = std::make_shared<Token>();
    std::unique_ptr<VolumeEvents> watcher_;
    std::unique_ptr<QTimer> poll_;
    bool running_ = false;
};

}  // namespace velmorant
