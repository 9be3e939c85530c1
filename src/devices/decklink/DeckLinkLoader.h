#pragma once
// Finds the DeckLink driver at run time. The driver's library is opened with dlopen from the
// system library folders; when it is there, our adapter library beside the executable is
// opened too and its one entry point asked for an Api of our interface version. Every way of
// failing gives the not-installed Api and a reason for the operator.
#include <filesystem>
#include <memory>
#include <string>

#include "devices/decklink/DeckLinkApi.h"

namespace velmorant::decklink {

struct LoadedDriver {
    /// Never null: the not-installed Api when loading failed.
    std::shared_ptr<Api> api;
    /// Empty when the driver and its adapter were loaded.
    std::string unavailableReason;
};

class DeckLinkLoader {
public:
    static constexpr const char* driverLibrary = "libDeckLinkAPI.so";
    static constexpr const char* adapterLibrary = "libvelmorant_decklink_adapter.so";
    static constexpr const char* supportAddress = "https://www.blackmagicdesign.com/support";

    /// The operator's text when the driver is missing.
    static std::string notInstalledReason();

    /// `driver` is a library name (searched as dlopen searches) or a path; `adapterFolder`
    /// holds the adapter library.
    static LoadedDriver load(const std::string& driver = driverLibrary,
                             const std::filesystem::path& adapterFolder = executableFolder());
    /// The folder of the running executable.
    static std::filesystem::path executableFolder();
};

/// The Api of a machine without the driver: no devices, no discovery.
class NotInstalledApi final : public Api {
public:
    bool driverAvailable() override { return false; }
    std::shared_ptr<Discovery> createDiscovery() override { return nullptr; }
    std::optional<std::string> apiVersion() override { return std::nullopt; }
    std::vector<std::shared_ptr<DeckLink>> devices() override { return {}; }
};

}  // namespace velmorant::decklink
