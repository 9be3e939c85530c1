#include "recording/RecordingDestination.h"

#include "recording/MountTable.h"

namespace velmorant::RecordingDestination {

std::future<std::vector<RecordingDrive>> loadDrives() {
    return std::async(std::launch::async, [] { return RecordingDrives::available(); });
}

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

}  // namespace velmorant::RecordingDestination
