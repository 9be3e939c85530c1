/*
 * Lets the operator pick another recording folder and stores the pick in the settings; the chooser
 * is passed in as a function, so the storing does not depend on a dialog.
 */
#include "ui/recordings/RecordingDestination.h"

#include "settings/AppSettings.h"
#include "ui/kit/FolderPicker.h"

namespace velmorant::RecordingDestination {

ChooseFolder folderChooser(QWidget* parent) {
    return [parent](const std::filesystem::path& from) { return FolderPicker::chooseDirectory(from, parent); };
}

void chooseOtherFolder(AppSettings& settings, const ChooseFolder& choose) {
    if (const auto chosen = choose(settings.recordingRootURL())) settings.recordingRootURL.set(*chosen);
}

}  // namespace velmorant::RecordingDestination
