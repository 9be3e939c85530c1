#include "devices/decklink/DeckLinkLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include "diagnostics/AppLog.h"

namespace velmorant::decklink {

namespace {

// dlerror clears the error as it returns it, so this is called once per failure and the text
// copied at once. Null means no error was recorded.
std::string lastDlError() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}

// The Api is a NotInstalledApi and not null, so callers can use the result without a check.
LoadedDriver unavailable(std::string reason) { return {std::make_shared<NotInstalledApi>(), std::move(reason)}; }

}  // namespace

std::string DeckLinkLoader::notInstalledReason() {
    return std::string("Blackmagic Desktop Video is not installed. Install it from ") + supportAddress +
           ", then relaunch.";
}

std::filesystem::path DeckLinkLoader::executableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The folder of /opt/app/bin/tool is /opt/app/bin. If the link cannot be read, the working
    // directory serves instead.
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

LoadedDriver DeckLinkLoader::load(const std::string& driver, const std::filesystem::path& adapterFolder) {
    auto& log = AppLog::shared();
    // Discards an error left by earlier calls, so that a reason logged below belongs to this load.
    dlerror();
    // The driver's own library stays open for the life of the process: the adapter links it.
    void* driverHandle = dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!driverHandle) {
        std::string why = lastDlError();
        log.notice(LogCategory::device, [&] { return "DeckLink: driver library not loaded: " + why; });
        return unavailable(notInstalledReason());
    }
    auto adapterPath = adapterFolder / adapterLibrary;
    // RTLD_NOW makes unresolved symbols fail here, where they can be reported, and not at a later
    // call. RTLD_LOCAL keeps the adapter's symbols out of the global scope, whereas the driver's
    // were opened to it for the adapter to link against.
    void* adapterHandle = dlopen(adapterPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!adapterHandle) {
        std::string why = lastDlError();
        log.warning(LogCategory::device, [&] { return "DeckLink: adapter not loaded: " + why; });
        return unavailable("Blackmagic Desktop Video is installed, but the DeckLink adapter of Velmorant Vazaro (" +
                           adapterPath.string() + ") could not be loaded. Reinstall the application, then relaunch.");
    }
    auto entry = reinterpret_cast<AdapterEntryPoint>(dlsym(adapterHandle, adapterEntryPointName));
    if (!entry) {
        std::string why = lastDlError();
        log.warning(LogCategory::device, [&] { return "DeckLink: adapter has no entry point: " + why; });
        // Closing is possible here because no object from the adapter exists yet; the same holds
        // when it returns no Api.
        dlclose(adapterHandle);
        return unavailable("The DeckLink adapter " + adapterPath.string() +
                           " is not a DeckLink adapter of Velmorant Vazaro. Reinstall the application, then relaunch.");
    }
    // Starts at 0, which is what the messages show if the adapter refuses without filling in its
    // version.
    uint32_t offered = 0;
    Api* api = entry(interfaceVersion, &offered);
    if (!api) {
        log.warning(LogCategory::device, [&] {
            return "DeckLink: adapter offers interface " + std::to_string(offered) + ", wanted " +
                   std::to_string(interfaceVersion);
        });
        dlclose(adapterHandle);
        return unavailable("The DeckLink adapter " + adapterPath.string() + " is of another version (" +
                           std::to_string(offered) + ", this application needs " + std::to_string(interfaceVersion) +
                           "). Reinstall the application, then relaunch.");
    }
    // The adapter's code must outlive every object it made, so it is never closed.
    log.info(LogCategory::device, [&] { return "DeckLink: adapter loaded from " + adapterPath.string(); });
    // The shared pointer takes ownership and deletes the Api with its last user.
    return {std::shared_ptr<Api>(api), {}};
}

}  // namespace velmorant::decklink
