#pragma once
// The system calls the Video4Linux2 backend makes, behind an interface so that tests can answer
// them from recorded tables instead of a /dev/video node.
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmorant {

class V4L2Io {
public:
    virtual ~V4L2Io() = default;
    /// A descriptor opened read-write and non-blocking, or −errno.
    virtual int open(const std::string& path) = 0;
    virtual void close(int fd) = 0;
    /// 0, or −errno (EINTR is retried inside).
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    /// The mapped buffer, or null.
    virtual void* mmap(int fd, size_t length, int64_t offset) = 0;
    virtual void munmap(void* address, size_t length) = 0;
    /// Waits for a picture: 1 when one is ready, 0 on timeout, −errno (−ENODEV when the
    /// device reports an error or hang-up).
    virtual int poll(int fd, int timeoutMs) = 0;

    /// The real system calls.
    static V4L2Io& system();
};

}  // namespace velmorant
