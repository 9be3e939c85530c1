/*
 * Returns both folders as stored at each call without checking that they exist; only the clip
 * folder has a callback here, so a new recording root shows at the next read.
 */
#include "engine/ModelRecordingsAndClipsSettings.h"

#include "settings/AppSettings.h"

namespace velmorant {

std::filesystem::path ModelRecordingsAndClipsSettings::recordingRoot() const {
    return model_.settings.recordingRootURL();
}

std::filesystem::path ModelRecordingsAndClipsSettings::clipDirectory() const {
    return model_.settings.clipDirectoryURL();
}

Connection ModelRecordingsAndClipsSettings::connectClipDirectory(std::function<void()> changed) {
    return model_.settings.clipDirectoryURL.connect([changed = std::move(changed)](const auto&) { changed(); });
}

}  // namespace velmorant
