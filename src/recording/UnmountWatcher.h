#pragma once
// Tells when a file system is unmounted: a thread waits for the kernel's change signal on the
// mount table (POLLPRI on /proc/self/mountinfo) and compares the mounts before and after.
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace velmorant {

class UnmountWatcher {
public:
    /// Which changes of the mount table are told.
    enum class Report {
        /// A mount went away.
        unmounts,
        /// Anything changed: a mount came, went or moved.
        everyChange,
    };
    /// `onUnmount` runs on the watcher's thread after each change that removed a mount (with
    /// `everyChange`, after each change of the table).
    explicit UnmountWatcher(std::function<void()> onUnmount, std::string mountInfoPath = "/proc/self/mountinfo",
                            Report report = Report::unmounts);
    /// Stops and joins the thread.
    ~UnmountWatcher();
    UnmountWatcher(const UnmountWatcher&) = delete;
    UnmountWatcher& operator=(const UnmountWatcher&) = delete;

    /// False when the mount table could not be opened; the watcher then reports nothing.
    bool isWatching() const { return fd_ >= 0; }

private:
    /// The table's text, read from the start (which also acknowledges the change signal).
    std::string readTable();
    static std::set<long long> mountIds(const std::string& table);
    void run();

    std::function<void()> onUnmount_;
    Report report_;
    std::string table_;
    int fd_ = -1;
    int wakeFd_ = -1;
    std::set<long long> mounted_;
    std::thread thread_;
};

}  // namespace velmorant
