#pragma once
// The choice of another recording folder through a folder chooser. Where a drive records to is
// the recording module's (recording/RecordingDestination.h).
#include <filesystem>
#include <functional>
#include <optional>

#include "recording/RecordingDestination.h"

class QWidget;

namespace velmorant {

class AppSettings;

namespace RecordingDestination {

/// Asks for a folder, starting at the given one; none: cancelled.
using ChooseFolder = std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)>;

/// The system's folder chooser over `parent`.
ChooseFolder folderChooser(QWidget* parent);
/// Asks through `choose`, starting at the recording folder, and makes the chosen folder the
/// recording folder; a cancelled chooser changes nothing.
void chooseOtherFolder(AppSettings& settings, const ChooseFolder& choose);

}  // namespace RecordingDestination

}  // namespace velmorant
