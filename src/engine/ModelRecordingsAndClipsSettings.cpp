#include "engine/ModelRecordingsAndClipsSettings.h"

#include "app/AppState.h"
#include "settings/AppSettings.h"

namespace velmorant {

std::filesystem::path ModelRecordingsAndClipsSettings::recordingRoot() const { return state_.settings().recordingRootURL(); }

std::filesystem::path ModelRecordingsAndClipsSettings::clipDirectory() const { return state_.settings().clipDirectoryURL(); }

Connection ModelRecordingsAndClipsSettings::connectClipDirectory(std::function<void()> changed) {
    return state_.settings().clipDirectoryURL.connect([changed = std::move(changed)](const auto&) { changed(); });
}

}  // namespace velmorant
