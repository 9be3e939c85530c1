#pragma once
// Where the engine coordinator keeps its stream presets and media library, and which credential
// store it uses, by run mode: a snapshot run works in a temporary folder of its own
// ("velmorant-snapshot-<pid>"), a development copy in "Velmorant-dev" of the data folder; both
// keep their presets and library in the subfolders "presets" and "media" and use a new, empty
// in-memory credential store. A normal run uses the stores' default locations and the store it
// was given.
#include <filesystem>
#include <memory>
#include <optional>

#include "settings/CredentialStore.h"
#include "settings/RunMode.h"

namespace velmorant {

struct EngineFolders {
    std::optional<std::filesystem::path> presetDirectory;
    std::optional<std::filesystem::path> mediaDirectory;
    std::shared_ptr<CredentialStore> credentialStore;

    static EngineFolders forRun(const RunMode& mode, std::shared_ptr<CredentialStore> given);
};

}  // namespace velmorant
