#pragma once
// Finds and binds an NDI runtime: dlopen of a candidate library, its version-6 entry point, and
// our adapter library, which turns the runtime's table into a VVNDIFunctions set and runs the
// runtime's initialisation. A loader binds at most one runtime and keeps it (and its libraries)
// for its whole life; the process-wide one behind VVNDILoad lives as long as the process.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include "devices/ndi/VVNDIFunctions.h"

namespace velmorant {

class NDILibraryLoader {
public:
    static constexpr size_t errorCapacity = 512;
    static constexpr const char* entryPoint = "NDIlib_v6_load";
    static constexpr const char* noEntryText = "The NDI library has no version 6 entry point.";
    static constexpr const char* processorText = "NDI cannot run on this computer's processor.";

    /// `adapterPath` is the adapter library tried once a runtime's table is in hand.
    explicit NDILibraryLoader(std::string adapterPath);
    NDILibraryLoader(const NDILibraryLoader&) = delete;
    NDILibraryLoader& operator=(const NDILibraryLoader&) = delete;

    /// The process-wide loader, with the adapter of the application's private folder.
    static NDILibraryLoader& shared();

    /// Tries `paths` in order (null entries skipped) until one binds. True when a runtime is
    /// bound; once it is, returns true at once and leaves the error text alone. Otherwise the
    /// error text is emptied first and keeps the last failure, also when a later path works.
    bool load(const char* const* paths, int count);
    /// Binds a function set that is already in the process (the simulated runtime); false when
    /// a runtime is bound already.
    bool install(const VVNDIFunctions& functions);

    /// Null until a runtime is bound; never cleared afterwards.
    const VVNDIFunctions* functions() const { return functions_.load(std::memory_order_acquire); }
    /// The last load failure, terminated, at most errorCapacity − 1 bytes.
    const char* error() const { return error_; }
    /// How many libraries were opened with dlopen, successfully or not.
    int openAttempts() const { return openAttempts_.load(); }

    static std::string adapterMissingText(const std::string& detail);
    static std::string adapterVersionText(int version);

private:
    bool tryPath(const char* path);
    void setError(const std::string& text);

    const std::string adapterPath_;
    std::mutex lock_;
    std::atomic<const VVNDIFunctions*> functions_{nullptr};
    VVNDIFunctions bound_{};
    char error_[errorCapacity] = {};
    std::atomic<int> openAttempts_{0};
};

}  // namespace velmorant
