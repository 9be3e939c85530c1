#pragma once
// Moves a file that could not be read out of the way without losing it or any copy set aside
// before: "name.unreadable", and when that exists already "name.unreadable-2", "-3" and so on.
#include <filesystem>
#include <system_error>

namespace velmorant {

/// The path the file now has; empty, with `error` set, when it could not be moved.
std::filesystem::path setAsideUnreadable(const std::filesystem::path& file, std::error_code& error);

}  // namespace velmorant
