#include "devices/uvc/V4L2Io.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace velmorant {

namespace {
class SystemV4L2Io final : public V4L2Io {
public:
    int open(const std::string& path) override {
        int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        return fd < 0 ? -errno : fd;
    }
    void close(int fd) override { ::close(fd); }
    int ioctl(int fd, unsigned long request, void* argument) override {
        for (;;) {
            if (::ioctl(fd, request, argument) == 0) return 0;
            if (errno != EINTR) return -errno;
        }
    }
    void* mmap(int fd, size_t length, int64_t offset) override {
        void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(offset));
        return p == MAP_FAILED ? nullptr : p;
    }
    void munmap(void* address, size_t length) override { ::munmap(address, length); }
    int poll(int fd, int timeoutMs) override {
        pollfd p{fd, POLLIN, 0};
        for (;;) {
            int rc = ::poll(&p, 1, timeoutMs);
            if (rc < 0 && errno == EINTR) continue;
            if (rc < 0) return -errno;
            if (rc == 0) return 0;
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return -ENODEV;
            return 1;
        }
    }
};
}  // namespace

V4L2Io& V4L2Io::system() {
    static SystemV4L2Io io;
    return io;
}

}  // namespace velmorant
