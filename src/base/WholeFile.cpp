#include "base/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmorant {

WholeFileOutcome readWholeFile(const std::filesystem::path& path, std::string& text, std::string& problem) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return WholeFileOutcome::absent;
        problem = std::strerror(errno);
        return WholeFileOutcome::failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            problem = std::strerror(errno);
            ::close(fd);
            return WholeFileOutcome::failed;
        }
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    return WholeFileOutcome::read;
}

}  // namespace velmorant
