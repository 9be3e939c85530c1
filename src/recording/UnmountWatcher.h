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
    /// `onUnmount` runs on the watcher's thread after each change that removed a mount, and
    /// `onMount` (when given) after each change that added one.
    explicit UnmountWatcher(std::function<void()> onUnmount, std::string mountInfoPath = "/proc/self/mountinfo",
                            std::function<void()> onMount = {});
    /// Stops and joins the thread.
    ~UnmountWatcher();
    UnmountWatcher(const UnmountWatcher&) = delete;
    UnmountWatcher& operator=(const UnmountWatcher&) = delete;

    /// False when the mount table could not be opened; the watcher then reports nothing.
    bool isWatching() const { return fd_ >= 0; }

private:
    std::set<long long> readMountIds();
    void run();

    std::function<void()> onUnmount_;
    std::function<void()> onMount_;
    int fd_ = -1;
    int wakeFd_ = -1;
    std::set<long long> mounted_;
    std::thread thread_;
};

}  // namespace velmorant
