#pragma once
// The user's caches folder: $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
#include <filesystem>

namespace velmorant {

std::filesystem::path cachesFolder();

}  // namespace velmorant
