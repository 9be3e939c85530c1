#include "ui/recordings/RecordingDestination.h"

#include "recording/MountTable.h"
#include "settings/AppSettings.h"
#include "ui/kit/FolderPicker.h"

namespace velmorant::RecordingDestination {

std::filesystem::path defaultFolder(const RecordingDrive& drive, const std::filesystem::path& standardRoot) {
    if (drive.isBoot) return standardRoot;
    return drive.url / standardizedPath(standardRoot).filename();
}

bool isSameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    return standardizedPath(a).string() == standardizedPath(b).string();
}

bool isDefaultFolder(const std::filesystem::path& url, const std::vector<RecordingDrive>& drives,
                     const std::filesystem::path& standardRoot) {
    if (drives.empty()) return false;
    const auto drive = RecordingDrives::drive(url, drives);
    return drive && isSameFolder(defaultFolder(*drive, standardRoot), url);
}

ChooseFolder folderChooser(QWidget* parent) {
    return [parent](const std::filesystem::path& from) { return FolderPicker::chooseDirectory(from, parent); };
}

void chooseOtherFolder(AppSettings& settings, const ChooseFolder& choose) {
    if (const auto chosen = choose(settings.recordingRootURL())) settings.recordingRootURL.set(*chosen);
}

}  // namespace velmorant::RecordingDestination
