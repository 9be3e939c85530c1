#include "recording/UnmountWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "recording/MountTable.h"

namespace velmorant {

UnmountWatcher::UnmountWatcher(std::function<void()> onUnmount, std::string mountInfoPath,
                               std::function<void()> onMount)
    : onUnmount_(std::move(onUnmount)), onMount_(std::move(onMount)) {
    fd_ = ::open(mountInfoPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    mounted_ = readMountIds();
    thread_ = std::thread([this] { run(); });
}

UnmountWatcher::~UnmountWatcher() {
    if (thread_.joinable()) {
        uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (fd_ >= 0) ::close(fd_);
}

// Reading the whole table from the start also acknowledges the change signal.
std::set<long long> UnmountWatcher::readMountIds() {
    std::string text;
    char buffer[16384];
    if (::lseek(fd_, 0, SEEK_SET) < 0) return mounted_;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    std::set<long long> ids;
    for (const auto& e : MountTable::parse(text).entries) ids.insert(e.mountId);
    return ids;
}

void UnmountWatcher::run() {
    pthread_setname_np(pthread_self(), "unmount-watch");
    for (;;) {
        pollfd fds[2] = {{fd_, POLLPRI, 0}, {wakeFd_, POLLIN, 0}};
        int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (fds[0].revents & (POLLPRI | POLLERR)) {
            auto now = readMountIds();
            bool removed = std::any_of(mounted_.begin(), mounted_.end(), [&](long long id) { return !now.contains(id); });
            const bool added = std::any_of(now.begin(), now.end(), [&](long long id) { return !mounted_.contains(id); });
            mounted_ = std::move(now);
            if (removed && onUnmount_) onUnmount_();
            if (added && onMount_) onMount_();
        } else if (fds[0].revents & POLLNVAL) {
            return;
        }
    }
}

}  // namespace velmorant
