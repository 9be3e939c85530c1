/*
 * Binds an NDI runtime in two stages: the runtime library supplies a function table, then the
 * adapter library turns it into a VVNDIFunctions set. load and install both work under lock_ and
 * publish the set through functions_, which readers take without the lock. A candidate that fails
 * at any stage closes what it opened and leaves its reason in error_, so load can go on to the
 * next path.
 */
#include "devices/ndi/NDILibraryLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "devices/ndi/NDIRuntime.h"

namespace velmorant {

namespace {
// dlerror reports the latest failure and clears it, so call this right after the failed dlopen,
// before any other dl call replaces the text.
std::string lastDlError() {
    const char* text = dlerror();
    return text ? std::string(text) : std::string("dlopen failed");
}
}  // namespace

NDILibraryLoader::NDILibraryLoader(std::string adapterPath) : adapterPath_(std::move(adapterPath)) {}

NDILibraryLoader& NDILibraryLoader::shared() {
    static NDILibraryLoader loader((NDIRuntime::privateFolder() / VVNDI_ADAPTER_FILE_NAME).string());
    return loader;
}

std::string NDILibraryLoader::adapterMissingText(const std::string& detail) {
    return "The NDI runtime was found, but this copy of Velmorant Vazaro has no NDI adapter for it: " + detail;
}

std::string NDILibraryLoader::adapterVersionText(int version) {
    return "The NDI adapter of this copy of Velmorant Vazaro is of another version (" + std::to_string(version) +
           ", expected " + std::to_string(VVNDI_INTERFACE_VERSION) + ").";
}

void NDILibraryLoader::setError(const std::string& text) {
    // Longer text is cut so that the terminator fits: 600 bytes become 511 and a zero.
    const size_t n = std::min(text.size(), errorCapacity - 1);
    std::memcpy(error_, text.data(), n);
    error_[n] = 0;
}

bool NDILibraryLoader::load(const char* const* paths, int count) {
    std::lock_guard guard(lock_);
    if (functions()) return true;
    error_[0] = 0;
    if (count <= 0 || !paths) return false;
    for (int i = 0; i < count && !functions(); ++i)
        if (paths[i]) tryPath(paths[i]);
    return functions() != nullptr;
}

bool NDILibraryLoader::install(const VVNDIFunctions& functions) {
    std::lock_guard guard(lock_);
    if (this->functions()) return false;
    bound_ = functions;
    functions_.store(&bound_, std::memory_order_release);
    return true;
}

bool NDILibraryLoader::tryPath(const char* path) {
    openAttempts_.fetch_add(1);
    void* library = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        setError(lastDlError());
        return false;
    }
    using Entry = const void* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(library, entryPoint));
    const void* table = entry ? entry() : nullptr;
    if (!table) {
        setError(noEntryText);
        dlclose(library);
        return false;
    }

    void* adapter = dlopen(adapterPath_.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!adapter) {
        setError(adapterMissingText(lastDlError()));
        dlclose(library);
        return false;
    }
    auto version = reinterpret_cast<VVNDIAdapterVersionEntry>(dlsym(adapter, VVNDI_ADAPTER_VERSION_SYMBOL));
    auto bind = reinterpret_cast<VVNDIAdapterBindEntry>(dlsym(adapter, VVNDI_ADAPTER_BIND_SYMBOL));
    if (!version || !bind) {
        setError(adapterMissingText(adapterPath_ + " has no entry point"));
        dlclose(adapter);
        dlclose(library);
        return false;
    }
    // Settled before bind writes into a VVNDIFunctions, whose layout both sides must share.
    if (const int v = version(); v != VVNDI_INTERFACE_VERSION) {
        setError(adapterVersionText(v));
        dlclose(adapter);
        dlclose(library);
        return false;
    }
    // Filled as a local first, so a refused bind leaves bound_ as it was.
    VVNDIFunctions functions{};
    if (bind(table, VVNDI_INTERFACE_VERSION, &functions) != 1) {
        setError(processorText);
        dlclose(adapter);
        dlclose(library);
        return false;
    }
    // Both libraries stay open for the loader's life: the functions point into them.
    bound_ = functions;
    // Stored only after bound_ is complete: with the acquire load in functions(), a reader that
    // sees the pointer also sees the finished set.
    functions_.store(&bound_, std::memory_order_release);
    return true;
}

}  // namespace velmorant
