/*
 * Finds the NDI library on disk, loads it once and words the reason when it cannot be used.
 * loaded() hands the paths of candidatePaths() to VVNDILoad in search order, while isInstalled()
 * and unavailableReason() take the same paths by default but never start a load.
 */
#include "devices/ndi/NDIRuntime.h"

#include <unistd.h>

#include <mutex>
#include <system_error>

#include "devices/ndi/VVNDI.h"
#include "diagnostics/AppLog.h"

#ifndef VELMORANT_MULTIARCH
// Has to be a string literal, as candidatePaths() joins it to its neighbours at compile time.
#define VELMORANT_MULTIARCH "x86_64-linux-gnu"
#endif

namespace velmorant::NDIRuntime {

namespace {
std::filesystem::path executableFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : exe.parent_path();
}
}  // namespace

std::filesystem::path privateFolder() { return (executableFolder() / ".." / "lib" / "velmorant").lexically_normal(); }

std::vector<std::string> candidatePaths() {
    return {(privateFolder() / libraryFileName).string(), std::string("/usr/local/lib/") + libraryFileName,
            std::string("/usr/lib/" VELMORANT_MULTIARCH "/") + libraryFileName,
            std::string("/usr/lib/") + libraryFileName};
}

bool loaded() {
    static std::once_flag once;
    static bool result = false;
    // Callers that arrive during the first load wait here until it is done, so none reads result
    // too early.
    std::call_once(once, [] {
        const auto paths = candidatePaths();
        std::vector<const char*> pointers;
        // The pointers borrow from the strings in paths, which must stay unchanged until VVNDILoad
        // returns.
        for (const auto& path : paths) pointers.push_back(path.c_str());
        result = VVNDILoad(pointers.data(), int(pointers.size()));
        if (result)
            AppLog::shared().notice(LogCategory::capture,
                                    [] { return std::string("NDI runtime loaded: ") + VVNDIVersion(); });
        else
            AppLog::shared().error(LogCategory::capture,
                                   [] { return std::string("NDI runtime not loaded: ") + VVNDILoadError(); });
    });
    return result;
}

bool isInstalled(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        std::error_code error;
        // With the error code, a path that cannot be examined counts as absent instead of
        // throwing.
        if (std::filesystem::exists(path, error)) return true;
    }
    return false;
}

std::string unavailableReason(const std::vector<std::string>& paths) {
    if (!isInstalled(paths)) return missingText;
    return std::string("NDI could not start: ") + VVNDILoadError();
}

std::string website() { return "https://ndi.video/"; }
std::string websiteHost() { return "ndi.video"; }

}  // namespace velmorant::NDIRuntime
