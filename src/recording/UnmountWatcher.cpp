/*
 * Waits on a thread of its own for the mount table to change, rereads it and compares it with the
 * last reading. The constructor takes the first reading before the thread starts; from then on
 * only the thread touches the stored table and ids, so they need no lock. The destructor wakes the
 * thread through an eventfd and joins it.
 */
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

UnmountWatcher::UnmountWatcher(std::function<void()> onUnmount, std::string mountInfoPath, Report report)
    : onUnmount_(std::move(onUnmount)), report_(report) {
    fd_ = ::open(mountInfoPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    table_ = readTable();
    mounted_ = mountIds(table_);
    thread_ = std::thread([this] { run(); });
}

UnmountWatcher::~UnmountWatcher() {
    if (thread_.joinable()) {
        uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
        // The descriptors are closed only after the join, because the thread may still be polling
        // them.
        thread_.join();
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (fd_ >= 0) ::close(fd_);
}

// Reading the whole table from the start also acknowledges the change signal.
std::string UnmountWatcher::readTable() {
    std::string text;
    char buffer[16384];
    // Returning the previous text makes a failed rewind look like no change, not like every mount
    // going away.
    if (::lseek(fd_, 0, SEEK_SET) < 0) return table_;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    return text;
}

std::set<long long> UnmountWatcher::mountIds(const std::string& text) {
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
        // Tested first, so a stop wins over a table change that arrives together with it.
        if (fds[1].revents) return;
        if (fds[0].revents & (POLLPRI | POLLERR)) {
            std::string table = readTable();
            auto now = mountIds(table);
            // Ids {21, 30} becoming {21, 35} count as a removal, although the number of mounts is
            // the same; {21, 30, 35} would not.
            bool removed = std::any_of(mounted_.begin(), mounted_.end(), [&](long long id) { return !now.contains(id); });
            const bool changed = table != table_;
            mounted_ = std::move(now);
            table_ = std::move(table);
            const bool told = report_ == Report::everyChange ? changed : removed;
            if (told && onUnmount_) onUnmount_();
        } else if (fds[0].revents & POLLNVAL) {
            return;
        }
    }
}

}  // namespace velmorant
