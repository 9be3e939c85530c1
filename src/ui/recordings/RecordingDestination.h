#pragma once
// Where a drive records to and the choice of another folder. A drive records into its default
// folder: the standard recordings folder itself on the start-up drive, a folder of that name at
// the top of any other drive. Two folders are the same when their standardized paths are equal.
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "recording/RecordingDrives.h"

class QWidget;

namespace velmorant {

class AppSettings;

namespace RecordingDestination {

/// Asks for a folder, starting at the given one; none: cancelled.
using ChooseFolder = std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)>;

/// The folder a recording on `drive` goes to, for the standard recordings folder `standardRoot`.
std::filesystem::path defaultFolder(const RecordingDrive& drive, const std::filesystem::path& standardRoot);
/// Whether `a` and `b` name the same folder once standardized ("." and ".." resolved).
bool isSameFolder(const std::filesystem::path& a, const std::filesystem::path& b);
/// Whether `url` is the default folder of the listed drive that holds it.
bool isDefaultFolder(const std::filesystem::path& url, const std::vector<RecordingDrive>& drives,
                     const std::filesystem::path& standardRoot);
/// The system's folder chooser over `parent`.
ChooseFolder folderChooser(QWidget* parent);
/// Asks through `choose`, starting at the recording folder, and makes the chosen folder the
/// recording folder; a cancelled chooser changes nothing.
void chooseOtherFolder(AppSettings& settings, const ChooseFolder& choose);

}  // namespace RecordingDestination

}  // namespace velmorant
