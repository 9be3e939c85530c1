#include "base/SetAside.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <string>

namespace velmorant {

namespace {

/// Enough for any folder a person keeps; beyond it the file stays where it is.
constexpr int maximumCopies = 9999;

}  // namespace

std::filesystem::path setAsideUnreadable(const std::filesystem::path& file, std::error_code& error) {
    error.clear();
    for (int n = 1; n <= maximumCopies; ++n) {
        std::filesystem::path aside = file;
        aside += n == 1 ? std::string(".unreadable") : ".unreadable-" + std::to_string(n);
        // Never over an earlier copy, even one made a moment ago by another process.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno == EINVAL) {
            // A file system without the exclusive rename: look first, then move.
            if (std::filesystem::exists(aside, error)) continue;
            if (error) return {};
            std::filesystem::rename(file, aside, error);
            return error ? std::filesystem::path() : aside;
        }
        if (errno != EEXIST) {
            error = std::error_code(errno, std::generic_category());
            return {};
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return {};
}

}  // namespace velmorant
