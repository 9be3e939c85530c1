#pragma once
// The filesystem error of a failed system call, for code that calls the system directly.
#include <filesystem>

namespace velmorant {

/// Throws std::filesystem::filesystem_error saying `what` of `path`, with the system's `err`.
[[noreturn]] void throwFileError(const char* what, const std::filesystem::path& path, int err);

}  // namespace velmorant
