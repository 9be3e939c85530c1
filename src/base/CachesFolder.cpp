#include "base/CachesFolder.h"

#include <cstdlib>

namespace velmorant {

std::filesystem::path cachesFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return xdg;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".cache";
}

}  // namespace velmorant
