/*
 * Chooses storage locations and the credential store from the run mode; it only composes paths and
 * creates no folder.
 */
#include "app/EngineFolders.h"

#include <unistd.h>

#include <QDir>
#include <QStandardPaths>

namespace velmorant {

EngineFolders EngineFolders::forRun(const RunMode& mode, std::shared_ptr<CredentialStore> given) {
    // Only this branch passes `given` on; a development copy drops it, so its engines never
    // receive the caller's credentials.
    if (!mode.isDevelopmentCopy()) return EngineFolders{std::nullopt, std::nullopt, std::move(given)};
    std::filesystem::path root;
    // The process id keeps simultaneous snapshot runs apart.
    if (mode.snapshotRun)
        root = std::filesystem::path(QDir::tempPath().toStdString()) / ("velmorant-snapshot-" + std::to_string(::getpid()));
    else
        root = std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString()) /
               "Velmorant-dev";
    return EngineFolders{root / "presets", root / "media", std::make_shared<InMemoryCredentialStore>()};
}

}  // namespace velmorant
